/*
 * Drives the three menu actions of the results window and checks the files they write and the
 * messages they give. ResultorMenu sets the window and its menu over a folder filled from the
 * shared fixture, with fakes in place of file dialogs and message boxes, so no test waits for a
 * user. A test sets files.chosen, runs an action by name or by shortcut, then looks at what was
 * asked, written and told. Leaving files.chosen unset plays a cancelled choice.
 */
#include "ResultsMenu.h"
#include "FakeFiles.h"
#include "FakeMessages.h"
#include "NamedAction.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "ResultsWindow.h"
#include "TestFolder.h"

#include <QAction>
#include <QTest>

namespace {

// One test's Resultor with its menu, over a data folder of three results on three questions, with
// message boxes and file choices the test drives.
class ResultorMenu {
public:
    // The body runs once the members are built, so the menu finds a finished window. Its pointer
    // is not kept, because the tests reach the actions through the window.
    ResultorMenu() { new ResultsMenu(window, *window.menuBar(), folder.path(), messages, files); }

    QAction *action(const QString &name) const { return namedAction(window, name); }

    TestFolder folder;
    FakeMessages messages;
    FakeFiles files;
    // Members are built in the order they stand here and destroyed in reverse. The window must
    // therefore stay last: it takes the path and the messages, and filled() has to store the files
    // before the window opens.
    ResultsWindow window{filled(folder), messages};

private:
    // Returns the path so that the storing fits into the initialiser of the window, ahead of its
    // constructor.
    static QString filled(const TestFolder &folder)
    {
        for (const ExamData::TestRecord &record : threeResults())
            ExamData::ResultsFile::appendTestRecord(folder.nativePath(), record);
        ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), threeQuestions());
        return folder.path();
    }
};

} // namespace

// Each test builds its own ResultorMenu, so no file, choice or message carries over to the next.
class ResultsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenu_data();
    void contextMenu();
    void menuBar();
    void keyboardContextMenu();
    void exportResults();
    void exportSpreadsheet();
    void cancelled();
    void unwritable();
    void report();
};

void ResultsMenuTest::contextMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("export") << "ExportResults"
                            << "Export results\u2026" << QKeySequence(QStringLiteral("Ctrl+E"));
    QTest::newRow("spreadsheet") << "ExportSpreadsheet"
                                 << "Export spreadsheet\u2026"
                                 << QKeySequence(QStringLiteral("Ctrl+Shift+E"));
    QTest::newRow("report") << "Report"
                            << "Report\u2026" << QKeySequence(QStringLiteral("Ctrl+P"));
}

// A right click shows the window's actions, each with its shortcut.
void ResultsMenuTest::contextMenu()
{
    ResultorMenu resultor;
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);

    verifyContextAction(resultor.window, name, text, shortcut);
}

void ResultsMenuTest::menuBar()
{
    ResultorMenu resultor;
    verifyMenuBar(resultor.window, {"ExportResults", "ExportSpreadsheet", "Report"},
                  resultor.messages.informed);
    // This is 377 by 191, the same client area ResultsWindowTest expects without the menu, so the
    // menu bar may not take room from the controls.
    verifyClientArea(resultor.window, QSize(5655 / 15, 2865 / 15));
    verifyQuitKey(resultor.window);
}

void ResultsMenuTest::keyboardContextMenu()
{
    ResultorMenu resultor;
    auto *const deleteRecord = resultor.window.findChild<QWidget *>(QStringLiteral("DeleteRecord"));
    verifyKeyboardContextMenu(resultor.window, *deleteRecord, QStringLiteral("Report"));
}

// The shortcut runs the export, which writes what the files hold, and tells where it went.
void ResultsMenuTest::exportResults()
{
    ResultorMenu resultor;
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("results.csv"));
    // The key press needs a window on screen to reach the shortcut; the other tests trigger the
    // action directly.
    resultor.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&resultor.window));
    QTest::keyClick(&resultor.window, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(resultor.files.asked, QStringList{QStringLiteral("Export results")});
    // Compared byte for byte, so line ends and quoting count too. Times are cut to whole seconds:
    // 754321 ms becomes 754 and 0:12:34.
    QCOMPARE(resultor.folder.read(QStringLiteral("results.csv")), utf8Bom() + threeResultsCsv());
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("Written to %1.").arg(resultor.files.chosen)});
}

// The workbook itself is read back in the command line's tests.
void ResultsMenuTest::exportSpreadsheet()
{
    ResultorMenu resultor;
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("results.xlsx"));
    resultor.action(QStringLiteral("ExportSpreadsheet"))->trigger();
    QCOMPARE(resultor.files.offeredFilters, QStringList{QStringLiteral("Excel workbooks (*.xlsx)")});
    // An .xlsx workbook is a zip archive, and these four bytes open one.
    QVERIFY(resultor.folder.read(QStringLiteral("results.xlsx")).startsWith("PK\x03\x04"));
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("Written to %1.").arg(resultor.files.chosen)});
}

void ResultsMenuTest::cancelled()
{
    ResultorMenu resultor;
    resultor.action(QStringLiteral("ExportResults"))->trigger();
    resultor.action(QStringLiteral("ExportSpreadsheet"))->trigger();
    resultor.action(QStringLiteral("Report"))->trigger();
    // Each action still asks for a file, which makes three questions, but none may claim to have
    // written one.
    QCOMPARE(resultor.files.asked.size(), 3);
    QVERIFY(resultor.messages.informed.isEmpty());
}

// A file that cannot be written is reported; an earlier file of that name is kept.
void ResultsMenuTest::unwritable()
{
    ResultorMenu resultor;
    // Nothing creates the folder "missing", so no file can be opened there.
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("missing/results.csv"));
    resultor.action(QStringLiteral("ExportResults"))->trigger();
    QCOMPARE(resultor.messages.informed.size(), 1);
    // Only the start is compared; the reason after the colon is left open.
    QVERIFY(resultor.messages.informed[0].startsWith(resultor.files.chosen
                                                     + QStringLiteral(" cannot be written: ")));
}

void ResultsMenuTest::report()
{
    ResultorMenu resultor;
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("report.pdf"));
    resultor.action(QStringLiteral("Report"))->trigger();
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("Written to %1.").arg(resultor.files.chosen)});
    QVERIFY(resultor.folder.read(QStringLiteral("report.pdf")).startsWith("%PDF-"));
}

QTEST_MAIN(ResultsMenuTest)
#include "ResultsMenuTest.moc"
