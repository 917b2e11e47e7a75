// Drives the three windows headlessly, as one user would, for the test of the installed package:
//   exam_window_tool exam PROGRAMS NUMBER | delete PROGRAMS NUMBER | edit PROGRAMS
//                    | check-record DATA_FOLDER NUMBER FIRST LAST LONGEST_MILLISECONDS
// PROGRAMS is the programs' folder; the data folder is found from it as the programs find it, and
// the exam goes through the exam recorder where the installation says so, as in Questionnaire.
// Every message a window shows is printed as "message: ..." (questions are answered Yes), then
// what came of the step: "recorded", "not started", the results left, "saved" or "open".

#include "DataFolder.h"
#include "EditorWindow.h"
#include "ExamOnFolder.h"
#include "ExamWindow.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "RecorderSession.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "SystemClock.h"
#include "WindowDrivers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

class PrintedMessages : public Messages {
public:
    void inform(const QString &text) override { print(text); }
    bool ask(const QString &text) override
    {
        print(text);
        return true;
    }

private:
    static void print(const QString &text)
    {
        QTextStream(stdout) << "message: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                            << Qt::endl;
    }
};

// Signs in; false, after saying so, when the exam did not start.
bool signIn(const ExamDriver &exam, const QString &number)
{
    exam.signIn(number);
    if (exam.state() == QLatin1String("Accept"))
        return true;
    QTextStream(stdout) << "not started" << Qt::endl;
    return false;
}

int finished(const ExamDriver &exam)
{
    const bool recorded = exam.state() == QLatin1String("Exit");
    QTextStream(stdout) << (recorded ? "recorded" : "not finished") << Qt::endl;
    return recorded ? 0 : 3;
}

// Signs in and answers every question rightly.
int takeExam(const ExamData::DataFolderPath &folder, const QString &number, Messages &messages)
{
    const SystemClock clock;
    ExamWindow window(examOnFolder(folder, clock), clock, messages);
    window.show();
    const ExamDriver exam(window);
    if (!signIn(exam, number))
        return 3;
    const auto bank = ExamData::QuestionBankFile::loadQuestionBank(folder).questions();
    for (const ExamData::QuestionRecord &question : bank)
        exam.answerWith(question.correctAnswer);
    return finished(exam);
}

// Through the exam recorder, which keeps the bank to itself: the first answer every time, and on
// after each correct answer shown.
int takeRecordedExam(const QString &recorder, const QString &number, Messages &messages)
{
    const SystemClock clock;
    ExamWindow window(std::make_unique<RecorderSession>(recorder, clock), clock, messages);
    window.show();
    const ExamDriver exam(window);
    if (!signIn(exam, number))
        return 3;
    while (exam.state() == QLatin1String("Accept")) {
        exam.answerWith(0);
        if (exam.state() == QLatin1String("Continue"))
            exam.go()->click();
    }
    return finished(exam);
}

int deleteResult(const ExamData::DataFolderPath &folder, const QString &number, Messages &messages)
{
    ResultsWindow window(folder, messages);
    window.show();
    QComboBox *const results = ResultsDriver(window).employeeBox();
    const int position = results->findText(number);
    if (position < 0) {
        QTextStream(stdout) << "no result of " << number << Qt::endl;
        return 3;
    }
    results->setCurrentIndex(position);
    ResultsDriver(window).deleteRecord()->click();
    QStringList left;
    for (int index = 0; index < results->count(); ++index)
        left << results->itemText(index);
    QTextStream(stdout) << "results: " << left.join(QLatin1Char(' ')) << Qt::endl;
    return 0;
}

int editBank(const ExamData::DataFolderPath &folder, Messages &messages)
{
    EditorWindow window(folder, messages);
    window.show();
    const EditorDriver editor(window);
    editor.button("AddQuestion")->click();
    editor.box(0)->setText(QStringLiteral("Added by the administrator"));
    const bool closed = window.close();
    QTextStream(stdout) << (closed ? "saved" : "open") << Qt::endl;
    return closed ? 0 : 3;
}

// The last result of `number` in the data folder: taken by Ann Lee with the first answer to every
// question, so wrong wherever another answer is correct, within `longest` milliseconds.
int checkRecord(const QStringList &arguments)
{
    const ExamData::DataFolderPath folder = DataFolder::fromText(arguments[1]);
    const auto results = ExamData::ResultsFile::loadTestRecords(folder);
    const std::vector<ExamData::TestRecord> records =
        results ? results->records() : std::vector<ExamData::TestRecord>();
    const auto last = std::find_if(records.rbegin(), records.rend(), [&](const ExamData::TestRecord &record) {
        return record.employeeNumber == arguments[2].toInt();
    });
    if (last == records.rend()) {
        QTextStream(stdout) << "no result of " << arguments[2] << Qt::endl;
        return 3;
    }
    std::vector<std::int16_t> wrong;
    const auto bank = ExamData::QuestionBankFile::loadQuestionBank(folder).questions();
    for (std::size_t position = 0; position < bank.size(); ++position) {
        if (bank[position].correctAnswer != 0)
            wrong.push_back(static_cast<std::int16_t>(position));
    }
    const bool asTaken = QString::fromStdString(last->firstName) == arguments[3]
                         && QString::fromStdString(last->lastName) == arguments[4]
                         && last->wrongQuestions == wrong && last->totalTime >= 0
                         && last->totalTime <= arguments[5].toInt();
    QTextStream(stdout) << "result: " << last->employeeNumber << " "
                        << QString::fromStdString(last->firstName) << " "
                        << QString::fromStdString(last->lastName) << " "
                        << QString::fromStdString(last->finishDate) << " " << last->totalTime << " ms, "
                        << last->wrongQuestions.size() << " wrong" << Qt::endl;
    return asTaken ? 0 : 3;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2)
        return 2;
    PrintedMessages messages;
    const QString &command = arguments[0];
    if (command == QLatin1String("check-record") && arguments.size() == 6)
        return checkRecord(arguments);
    if (command == QLatin1String("exam") && arguments.size() == 3) {
        if (const std::optional<QString> recorder = DataFolder::examRecorder(arguments[1]))
            return takeRecordedExam(*recorder, arguments[2], messages);
    }
    const DataFolder::Choice choice = DataFolder::resolve(arguments[1]);
    if (!choice.problem.isEmpty())
        messages.inform(choice.problem);
    if (command == QLatin1String("exam") && arguments.size() == 3)
        return takeExam(choice.folder, arguments[2], messages);
    if (command == QLatin1String("delete") && arguments.size() == 3)
        return deleteResult(choice.folder, arguments[2], messages);
    if (command == QLatin1String("edit"))
        return editBank(choice.folder, messages);
    return 2;
}
