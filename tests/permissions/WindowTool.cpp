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
    void Inform(const QString &text) override { Print(text); }
    bool Ask(const QString &text) override
    {
        Print(text);
        return true;
    }

private:
    static void Print(const QString &text)
    {
        QTextStream(stdout) << "message: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    }
};

template <typename Control>
Control *Find(QWidget &window, const QString &name)
{
    auto *const control = window.findChild<Control *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

// Signs in and answers every question rightly.
int TakeExam(const QString &folder, const QString &number, Messages &messages)
{
    const SystemClock clock;
    ExamWindow window(folder, clock, messages);
    window.show();
    Find<QLineEdit>(window, QStringLiteral("EmployeeNum"))->setText(number);
    Find<QLineEdit>(window, QStringLiteral("First"))->setText(QStringLiteral("Ann"));
    Find<QLineEdit>(window, QStringLiteral("Last"))->setText(QStringLiteral("Lee"));
    QPushButton *const go = Find<QPushButton>(window, QStringLiteral("Go"));
    go->click();
    if (go->text() != QLatin1String("Accept")) {
        QTextStream(stdout) << "not started" << Qt::endl;
        return 3;
    }
    const auto bank = ExamData::QuestionBankFile::LoadQuestionBank(QFile::encodeName(folder).toStdString()).Questions();
    for (const ExamData::QuestionRecord &question : bank) {
        Find<QRadioButton>(window, QStringLiteral("Answer%1").arg(question.CorrectAnswer))->setChecked(true);
        go->click();
    }
    QTextStream(stdout) << (go->text() == QLatin1String("Exit") ? "recorded" : "not finished") << Qt::endl;
    return go->text() == QLatin1String("Exit") ? 0 : 3;
}

int DeleteResult(const QString &folder, const QString &number, Messages &messages)
{
    ResultsWindow window(folder, messages);
    window.show();
    QComboBox *const results = Find<QComboBox>(window, QStringLiteral("EmployeeBox"));
    const int position = results->findText(number);
    if (position < 0) {
        QTextStream(stdout) << "no result of " << number << Qt::endl;
        return 3;
    }
    results->setCurrentIndex(position);
    Find<QPushButton>(window, QStringLiteral("DeleteRecord"))->click();
    QStringList left;
    for (int index = 0; index < results->count(); ++index)
        left << results->itemText(index);
    QTextStream(stdout) << "results: " << left.join(QLatin1Char(' ')) << Qt::endl;
    return 0;
}

int EditBank(const QString &folder, Messages &messages)
{
    EditorWindow window(folder, messages);
    window.show();
    Find<QPushButton>(window, QStringLiteral("AddQuestion"))->click();
    Find<QLineEdit>(window, QStringLiteral("Answer0"))->setText(QStringLiteral("Added by the administrator"));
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
    const DataFolder::Choice choice = DataFolder::Resolve(arguments[1]);
    if (!choice.Problem.isEmpty())
        messages.Inform(choice.Problem);
    const QString &command = arguments[0];
    if (command == QLatin1String("exam") && arguments.size() == 3)
        return TakeExam(choice.Folder, arguments[2], messages);
    if (command == QLatin1String("delete") && arguments.size() == 3)
        return DeleteResult(choice.Folder, arguments[2], messages);
    if (command == QLatin1String("edit"))
        return EditBank(choice.Folder, messages);
    return 2;
}
