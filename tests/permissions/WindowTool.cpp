// Drives the three windows headlessly, as one user would, for the test of the installed package:
//   exam_window_tool exam PROGRAMS NUMBER | delete PROGRAMS NUMBER | edit PROGRAMS
// PROGRAMS is the programs' folder; the data folder is found from it as the programs find it.
// Every message a window shows is printed as "message: ..." (questions are answered Yes), then
// what came of the step: "recorded", "not started", the results left, "saved" or "open".

#include "DataFolder.h"
#include "EditorWindow.h"
#include "ExamWindow.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsWindow.h"
#include "SystemClock.h"
#include "WindowDrivers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>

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

// Signs in and answers every question rightly.
int takeExam(const QString &folder, const QString &number, Messages &messages)
{
    const SystemClock clock;
    ExamWindow window(folder, clock, messages);
    window.show();
    const ExamDriver exam(window);
    exam.signIn(number);
    if (exam.state() != QLatin1String("Accept")) {
        QTextStream(stdout) << "not started" << Qt::endl;
        return 3;
    }
    const auto bank =
        ExamData::QuestionBankFile::loadQuestionBank(DataFolder::nativePath(folder)).questions();
    for (const ExamData::QuestionRecord &question : bank)
        exam.answerWith(question.correctAnswer);
    const bool recorded = exam.state() == QLatin1String("Exit");
    QTextStream(stdout) << (recorded ? "recorded" : "not finished") << Qt::endl;
    return recorded ? 0 : 3;
}

int deleteResult(const QString &folder, const QString &number, Messages &messages)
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

int editBank(const QString &folder, Messages &messages)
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2)
        return 2;
    PrintedMessages messages;
    const DataFolder::Choice choice = DataFolder::resolve(arguments[1]);
    if (!choice.problem.isEmpty())
        messages.inform(choice.problem);
    const QString &command = arguments[0];
    if (command == QLatin1String("exam") && arguments.size() == 3)
        return takeExam(choice.folder, arguments[2], messages);
    if (command == QLatin1String("delete") && arguments.size() == 3)
        return deleteResult(choice.folder, arguments[2], messages);
    if (command == QLatin1String("edit"))
        return editBank(choice.folder, messages);
    return 2;
}
