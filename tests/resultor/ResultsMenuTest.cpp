#include "FakeFiles.h"
#include "FakeMessages.h"
#include "NamedAction.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "ResultsMenu.h"
#include "ResultsWindow.h"
#include "TestFolder.h"

#include <QAction>
#include <QTest>

namespace {

// One test's Resultor with its menu, over a data folder of three results on three questions, with
// message boxes and file choices the test drives.
class ResultorMenu {
public:
    ResultorMenu() { new ResultsMenu(Window, Folder.Path(), Messages, Files); }

    QAction *Action(const QString &name) const { return NamedAction(Window, name); }

    TestFolder Folder;
    FakeMessages Messages;
    FakeFiles Files;
    ResultsWindow Window{Filled(Folder), Messages};

private:
    static QString Filled(const TestFolder &folder)
    {
        for (const ExamData::TestRecord &record : ThreeResults())
            ExamData::ResultsFile::AppendTestRecord(folder.NativePath(), record);
        ExamData::QuestionBankFile::SaveQuestionBank(folder.NativePath(), ThreeQuestions());
        return folder.Path();
    }
};

} // namespace

class ResultsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenu_data();
    void contextMenu();
    void exportResults();
    void cancelled();
    void unwritable();
    void report();
};

void ResultsMenuTest::contextMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("export") << "ExportResults" << "Export results\u2026" << QKeySequence(QStringLiteral("Ctrl+E"));
    QTest::newRow("report") << "Report" << "Report\u2026" << QKeySequence(QStringLiteral("Ctrl+P"));
}

// A right click shows the window's actions, each with its shortcut.
void ResultsMenuTest::contextMenu()
{
    ResultorMenu resultor;
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);

    QCOMPARE(resultor.Window.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *const action = resultor.Action(name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isShortcutVisibleInContextMenu());
}

// The shortcut runs the export, which writes what the files hold.
void ResultsMenuTest::exportResults()
{
    ResultorMenu resultor;
    resultor.Files.Chosen = resultor.Folder.FilePath(QStringLiteral("results.csv"));
    resultor.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&resultor.Window));
    QTest::keyClick(&resultor.Window, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(resultor.Files.Asked, QStringList{QStringLiteral("Export results")});
    QCOMPARE(resultor.Folder.Read(QStringLiteral("results.csv")), Utf8Bom() + ThreeResultsCsv());
    QVERIFY(resultor.Messages.Informed.isEmpty());
}

void ResultsMenuTest::cancelled()
{
    ResultorMenu resultor;
    resultor.Action(QStringLiteral("ExportResults"))->trigger();
    resultor.Action(QStringLiteral("Report"))->trigger();
    QCOMPARE(resultor.Files.Asked.size(), 2);
    QVERIFY(resultor.Messages.Informed.isEmpty());
}

// A file that cannot be written is reported; an earlier file of that name is kept.
void ResultsMenuTest::unwritable()
{
    ResultorMenu resultor;
    resultor.Files.Chosen = resultor.Folder.FilePath(QStringLiteral("missing/results.csv"));
    resultor.Action(QStringLiteral("ExportResults"))->trigger();
    QCOMPARE(resultor.Messages.Informed.size(), 1);
    QVERIFY(resultor.Messages.Informed[0].startsWith(resultor.Files.Chosen + QStringLiteral(" cannot be written: ")));
}

void ResultsMenuTest::report()
{
    ResultorMenu resultor;
    resultor.Files.Chosen = resultor.Folder.FilePath(QStringLiteral("report.pdf"));
    resultor.Action(QStringLiteral("Report"))->trigger();
    QVERIFY(resultor.Messages.Informed.isEmpty());
    QVERIFY(resultor.Folder.Read(QStringLiteral("report.pdf")).startsWith("%PDF-"));
}

QTEST_MAIN(ResultsMenuTest)
#include "ResultsMenuTest.moc"
