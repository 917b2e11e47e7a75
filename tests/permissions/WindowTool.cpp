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

#include <QApplication>
#include <QComboBox>
#include <QFile>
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

template <typename Control> Control *find(QWidget &window, const QString &name)
{
    auto *const control = window.findChild<Control *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

// Signs in and answers every question rightly.
int takeExam(const QString &folder, const QString &number, Messages &messages)
{
    const SystemClock clock;
    ExamWindow window(folder, clock, messages);
    window.show();
    find<QLineEdit>(window, QStringLiteral("EmployeeNum"))->setText(number);
    find<QLineEdit>(window, QStringLiteral("First"))->setText(QStringLiteral("Ann"));
    find<QLineEdit>(window, QStringLiteral("Last"))->setText(QStringLiteral("Lee"));
    QPushButton *const go = find<QPushButton>(window, QStringLiteral("Go"));
    go->click();
    if (go->text() != QLatin1String("Accept")) {
        QTextStream(stdout) << "not started" << Qt::endl;
        return 3;
    }
    const auto bank =
        ExamData::QuestionBankFile::loadQuestionBank(QFile::encodeName(folder).toStdString()).questions();
    for (const ExamData::QuestionRecord &question : bank) {
        find<QRadioButton>(window, QStringLiteral("Answer%1").arg(question.correctAnswer))->setChecked(true);
        go->click();
    }
    QTextStream(stdout) << (go->text() == QLatin1String("Exit") ? "recorded" : "not finished") << Qt::endl;
    return go->text() == QLatin1String("Exit") ? 0 : 3;
}

int deleteResult(const QString &folder, const QString &number, Messages &messages)
{
    ResultsWindow window(folder, messages);
    window.show();
    QComboBox *const results = find<QComboBox>(window, QStringLiteral("EmployeeBox"));
    const int position = results->findText(number);
    if (position < 0) {
        QTextStream(stdout) << "no result of " << number << Qt::endl;
        return 3;
    }
    results->setCurrentIndex(position);
    find<QPushButton>(window, QStringLiteral("DeleteRecord"))->click();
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
    find<QPushButton>(window, QStringLiteral("AddQuestion"))->click();
    find<QLineEdit>(window, QStringLiteral("Answer0"))->setText(QStringLiteral("Added by the administrator"));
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
