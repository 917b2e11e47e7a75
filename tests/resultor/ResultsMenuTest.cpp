/*
 * Drives the results window's menu commands end to end: exporting, saving and printing the report,
 * choosing a period and finding results. Each test builds its own window over a data folder filled
 * beforehand, and fakes stand in for the file, period and printer dialogs, answering as the test
 * sets them and recording that they were asked. A command asks for the period first and for the
 * file or printer after it, then writes and reports through the message list. The tests therefore
 * check the recorded questions, the messages and the files written. The real period and find
 * dialogs are driven through their named controls.
 */
#include "ResultsMenu.h"
#include "DateText.h"
#include "MenuFixture.h"
#include "PeriodChooser.h"
#include "PeriodDialog.h"
#include "PrinterChooser.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "ResultsWindow.h"
#include "WindowDrivers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

using ExamData::TestRecord;

namespace {

// Answers the period dialog with `period` (none: the user cancels), recording the captions asked.
class FakePeriods : public PeriodChooser {
public:
    std::optional<ResultsPeriod> periodFor(const QString &caption) override
    {
        // The caption is recorded before the answer is given, so cancelled questions show up in
        // the list too.
        asked << caption;
        return period;
    }

    // An empty ResultsPeriod is open at both ends and so takes in every result. That differs from
    // no value, which stands for Cancel.
    std::optional<ResultsPeriod> period = ResultsPeriod{};
    QStringList asked;
};

// Answers the print dialog by printing to the PDF file `output` (empty: the user cancels), on
// the paper chosen.
class FakePrinters : public PrinterChooser {
public:
    QStringList printerNames() const override { return names; }
    bool choosePrinter(QPrinter &printer) override
    {
        // Counted before the cancel check, so a test can tell a dialog that was cancelled from one
        // that was never opened.
        ++asked;
        if (output.isEmpty())
            return false;
        // With a name ending in .pdf, QPrinter writes a PDF file instead of sending the pages to a
        // device, so no real printer is needed.
        printer.setOutputFileName(output);
        // Without a paper set, the printer keeps the page size it came with.
        if (paper)
            printer.setPageSize(QPageSize(*paper));
        return true;
    }

    // One name is enough for the print command to go ahead. A test clears the list to act as a
    // computer without printers.
    QStringList names{QStringLiteral("Office")};
    QString output;
    std::optional<QPageSize::PageSizeId> paper;
    int asked = 0;
};

// The period and print dialogs of one test's Resultor.
struct ResultorDialogs {
    FakePeriods periods;
    FakePrinters printers;
};

// One test's Resultor with its menu, over a data folder of results (by default the three results
// on three questions), with message boxes and dialogs the test drives. The dialogs' fakes come
// first, so that they outlive the window and its menu.
class ResultorMenu : public ResultorDialogs, public MenuFixture<ResultsWindow> {
public:
    // The records are captured by reference, and the default ones are a temporary, so the function
    // given to MenuFixture may only run while this constructor does.
    explicit ResultorMenu(const std::vector<TestRecord> &records = threeResults())
        : MenuFixture([&records](const TestFolder &folder) {
            for (const TestRecord &record : records)
                ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), record);
            // The bank has three questions whatever the records are, so the wrong question indexes
            // in a test's records have to stay within 0 to 2.
            ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), threeQuestions());
        })
    {
        new ResultsMenu(window, *window.menuBar(), folder.dataFolder(), messages, {files, periods, printers});
    }
};

// The pages of a PDF, as a reader extracts their text.
QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This function returns a value, so QVERIFY, which leaves with a bare return, cannot be used
    // here. qFatal ends the whole test program instead.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so three pages split into four pieces, the last
    // one empty. Dropping it makes the list's size the number of pages.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A finish date as this system stores it today.
std::string storedDate(int year, int month, int day)
{
    return shortDateText(QDate(year, month, day), QLocale::system()).toStdString();
}

// Results for finding: names with accents and without, and a date that reads as none.
std::vector<TestRecord> people()
{
    return {
        {111111, "Ann", "Lee", storedDate(2027, 1, 4), 60000, {}},
        {222222, "Bo", "M\u00fcller", storedDate(2027, 1, 5), 60000, {0}},
        {333333, "Zo\u00eb", "Kay", storedDate(2027, 1, 6), 60000, {1}},
        {444444, "Hans", "MULLER", "later", 60000, {2}},
        {12345, "Jo", "Lee", storedDate(2027, 1, 8), 60000, {}},
    };
}

// Reads the employee box itself, so it gives what the user would see selected. The number has no
// leading zeros here: 12345, not 012345.
QString selectedNumber(const ResultorMenu &resultor)
{
    return ResultsDriver(resultor.window).employeeBox()->currentText();
}

} // namespace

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
    void printedAsSaved();
    void noPrinter();
    void period();
    void periodDialog();
    void find_data();
    void find();
    void findWithTheKeys();
};

// One row for each action, with its object name, the text shown and the shortcut. The name is what
// the other tests use to find and trigger an action.
void ResultsMenuTest::contextMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("print") << "PrintReport"
                           << "Print report\u2026" << QKeySequence(QStringLiteral("Ctrl+P"));
    QTest::newRow("report") << "SaveReport"
                            << "Save report as PDF\u2026" << QKeySequence(QStringLiteral("Ctrl+Shift+P"));
    QTest::newRow("export") << "ExportResults"
                            << "Export results as CSV\u2026" << QKeySequence(QStringLiteral("Ctrl+E"));
    QTest::newRow("spreadsheet") << "ExportSpreadsheet"
                                 << "Export results as spreadsheet\u2026"
                                 << QKeySequence(QStringLiteral("Ctrl+Shift+E"));
    QTest::newRow("find") << "Find"
                          << "Find\u2026" << QKeySequence(QStringLiteral("Ctrl+F"));
    QTest::newRow("next") << "FindNext"
                          << "Find next" << QKeySequence(QStringLiteral("F3"));
    QTest::newRow("previous") << "FindPrevious"
                              << "Find previous" << QKeySequence(QStringLiteral("Shift+F3"));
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
    // The dash stands for the separator between the report commands and the exports. The order of
    // the names is the order expected in the menu.
    verifyMenuBar(resultor.window, {"PrintReport", "SaveReport", "-", "ExportResults", "ExportSpreadsheet"},
                  resultor.messages.informed);
    const auto *const edit = resultor.window.menuBar()->findChild<QMenu *>(QStringLiteral("EditMenu"));
    QVERIFY(edit != nullptr);
    QStringList finding;
    for (const QAction *const action : edit->actions())
        finding << action->objectName();
    QCOMPARE(finding, (QStringList{"Find", "FindNext", "FindPrevious"}));
    // The divisions come out even, which gives a client area of 377 by 191. The menu bar must not
    // take any of that space from the window's contents.
    verifyClientArea(resultor.window, QSize(5655 / 15, 2865 / 15));
    verifyQuitKey(resultor.window);
}

void ResultsMenuTest::keyboardContextMenu()
{
    ResultorMenu resultor;
    // The menu is asked for while a control inside the window is the target, not the window
    // itself, so the request has to reach the window's menu from there.
    auto *const deleteRecord = resultor.window.findChild<QWidget *>(QStringLiteral("DeleteRecord"));
    verifyKeyboardContextMenu(resultor.window, *deleteRecord, QStringLiteral("PrintReport"));
}

// The shortcut runs the export, which writes what the files hold, and tells where it went.
void ResultsMenuTest::exportResults()
{
    ResultorMenu resultor;
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("results.csv"));
    // The key press has to go through a window that is on screen for its shortcut to be found, so
    // the test waits until it is exposed.
    resultor.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&resultor.window));
    QTest::keyClick(&resultor.window, Qt::Key_E, Qt::ControlModifier);
    // The captions leave out the ellipsis that the action's text has, and the proposed file name
    // comes without an extension.
    QCOMPARE(resultor.periods.asked, QStringList{QStringLiteral("Export results as CSV")});
    QCOMPARE(resultor.files.asked, QStringList{QStringLiteral("Export results as CSV")});
    QCOMPARE(resultor.files.proposedNames, QStringList{QStringLiteral("results")});
    // The whole file is compared byte by byte, including the mark at its start that tells a
    // spreadsheet program the text is UTF-8.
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
    QCOMPARE(resultor.files.proposedNames, QStringList{QStringLiteral("results")});
    // An xlsx workbook is a ZIP archive, and these four bytes open one. The check shows that a
    // workbook was written, and not CSV text under another name.
    QVERIFY(resultor.folder.read(QStringLiteral("results.xlsx")).startsWith("PK\x03\x04"));
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("Written to %1.").arg(resultor.files.chosen)});
}

// Cancelling the period asks for no file or printer; cancelling those writes and prints nothing.
void ResultsMenuTest::cancelled()
{
    ResultorMenu resultor;
    const QStringList commands{"PrintReport", "SaveReport", "ExportResults", "ExportSpreadsheet"};
    // First round: no period is given, so each of the four commands has to stop after its first
    // question.
    resultor.periods.period.reset();
    for (const QString &command : commands)
        resultor.action(command)->trigger();
    QCOMPARE(resultor.periods.asked.size(), 4);
    QVERIFY(resultor.files.asked.isEmpty());
    QCOMPARE(resultor.printers.asked, 0);

    // Second round: the period is answered, but no file is chosen and the printer's output is
    // empty, so both of those dialogs act as cancelled. Three commands ask for a file and one for
    // a printer.
    resultor.periods.period = ResultsPeriod{};
    for (const QString &command : commands)
        resultor.action(command)->trigger();
    QCOMPARE(resultor.files.asked.size(), 3);
    QCOMPARE(resultor.printers.asked, 1);
    QVERIFY(resultor.messages.informed.isEmpty());
    // Only the two data files made by the fixture may be in the folder. Even an empty or temporary
    // file left by a cancelled command would fail here.
    QCOMPARE(resultor.folder.entries(), (QStringList{"questions.dat", "teststaken.dat"}));
}

// A file that cannot be written is reported; an earlier file of that name is kept.
void ResultsMenuTest::unwritable()
{
    ResultorMenu resultor;
    // The folder "missing" is never made, so the file cannot be opened for writing there.
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("missing/results.csv"));
    resultor.action(QStringLiteral("ExportResults"))->trigger();
    QCOMPARE(resultor.messages.informed.size(), 1);
    // Only the start of the message is compared, as the reason after the colon is left open.
    QVERIFY(resultor.messages.informed[0].startsWith(resultor.files.chosen
                                                     + QStringLiteral(" cannot be written: ")));
}

void ResultsMenuTest::report()
{
    ResultorMenu resultor;
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("report.pdf"));
    resultor.action(QStringLiteral("SaveReport"))->trigger();
    QCOMPARE(resultor.files.proposedNames, QStringList{QStringLiteral("report")});
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("Written to %1.").arg(resultor.files.chosen)});
    // A PDF file starts with this signature. What the pages hold is checked in the printing test.
    QVERIFY(resultor.folder.read(QStringLiteral("report.pdf")).startsWith("%PDF-"));
}

// Ctrl+P prints the pages that the PDF holds, painted by the same hand.
void ResultsMenuTest::printedAsSaved()
{
    ResultorMenu resultor;
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("report.pdf"));
    resultor.printers.output = resultor.folder.filePath(QStringLiteral("printed.pdf"));
    resultor.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&resultor.window));
    // Printing comes first and saving second, and the captions and messages below are expected in
    // that order.
    QTest::keyClick(&resultor.window, Qt::Key_P, Qt::ControlModifier);
    resultor.action(QStringLiteral("SaveReport"))->trigger();
    QCOMPARE(resultor.periods.asked, (QStringList{"Print report", "Save report as PDF"}));
    QCOMPARE(resultor.printers.asked, 1);
    QCOMPARE(resultor.messages.informed,
             (QStringList{QStringLiteral("Written to %1.").arg(resultor.printers.output),
                          QStringLiteral("Written to %1.").arg(resultor.files.chosen)}));
    // The text is extracted now because the Letter print further down writes to the same file name
    // again.
    const QStringList printed = pdfPages(resultor.printers.output);
    QCOMPARE(printed.size(), 3);
    QCOMPARE(printed, pdfPages(resultor.files.chosen));

    // On paper shorter than A4 the pages are made smaller as a whole: each keeps its foot.
    resultor.printers.paper = QPageSize::Letter;
    // Letter is about 279 mm high and A4 297 mm, so an unscaled page would lose its last lines or
    // spill onto a fourth page. Three pages, each with its own "Page 1 of 3" style of foot, rule
    // out both.
    resultor.action(QStringLiteral("PrintReport"))->trigger();
    const QStringList letter = pdfPages(resultor.printers.output);
    QCOMPARE(letter.size(), 3);
    for (int page = 0; page < 3; ++page)
        QVERIFY2(letter[page].contains(QStringLiteral("Page %1 of 3").arg(page + 1)),
                 qPrintable(letter[page]));
}

void ResultsMenuTest::noPrinter()
{
    ResultorMenu resultor;
    // The lack of a printer has to be noticed before the period is asked for, so that the user
    // does not answer a dialog in vain. Both question counts below stay at zero.
    resultor.printers.names.clear();
    resultor.action(QStringLiteral("PrintReport"))->trigger();
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("No printer is set up on this computer. \"Save report as PDF\u2026\" "
                                        "writes the report to a file.")});
    QVERIFY(resultor.periods.asked.isEmpty());
    QCOMPARE(resultor.printers.asked, 0);
}

// The period chosen keeps the results finished in it, both ends included; a finish date that
// does not read as a date is left out, and the message says so.
void ResultsMenuTest::period()
{
    ResultorMenu resultor(people());
    resultor.files.chosen = resultor.folder.filePath(QStringLiteral("results.csv"));
    // Both ends fall exactly on a finish date: 222222 finished on the 5th and 333333 on the 6th.
    // An end that was left out would lose one of them.
    resultor.periods.period = ResultsPeriod{QDate(2027, 1, 5), QDate(2027, 1, 6)};
    resultor.action(QStringLiteral("ExportResults"))->trigger();
    const QList<QByteArray> lines = resultor.folder.read(QStringLiteral("results.csv")).split('\n');
    // A heading, two results and the empty piece after the last line break make four.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[1].startsWith("222222,"));
    QVERIFY(lines[2].startsWith("333333,"));
    // Only the result dated "later" is mentioned. 111111 and 12345 have readable dates outside the
    // period and are dropped without a word.
    QCOMPARE(resultor.messages.informed,
             QStringList{QStringLiteral("Written to %1.\n\n1 result is left out of the period, as its finish "
                                        "date does not read as a date.")
                             .arg(resultor.files.chosen)});

    resultor.periods.period = ResultsPeriod{};
    resultor.action(QStringLiteral("ExportResults"))->trigger();
    // With no period set, the result with the unreadable date is exported as well: a heading and
    // five results make six line breaks.
    QCOMPARE(resultor.folder.read(QStringLiteral("results.csv")).count('\n'), 6);
}

// The dialog starts open at both ends; either end can be set, and a start after the end is
// refused until it is corrected.
void ResultsMenuTest::periodDialog()
{
    // The day is passed in, so the dates the dialog starts with do not depend on when the test
    // runs.
    const QDate today(2027, 1, 31);
    PeriodDialog dialog(nullptr, QStringLiteral("Export results as CSV"), today);
    auto *const fromSet = namedControl<QCheckBox>(dialog, QStringLiteral("FromSet"));
    auto *const fromDate = namedControl<QDateEdit>(dialog, QStringLiteral("FromDate"));
    auto *const toSet = namedControl<QCheckBox>(dialog, QStringLiteral("ToSet"));
    auto *const toDate = namedControl<QDateEdit>(dialog, QStringLiteral("ToDate"));
    QPushButton *const ok =
        namedControl<QDialogButtonBox>(dialog, QStringLiteral("PeriodButtons"))->button(QDialogButtonBox::Ok);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export results as CSV"));
    QCOMPARE(dialog.period(), ResultsPeriod{});
    QVERIFY(!fromDate->isEnabled() && !toDate->isEnabled() && ok->isEnabled());

    // Ticking the box is enough to set that end, which takes the date already shown, here the
    // 31st. The other end stays open, as no value.
    fromSet->click();
    QCOMPARE(dialog.period(), (ResultsPeriod{today, std::nullopt}));
    toSet->click();
    // The start is still 31 January, so an end of 1 January comes before it. OK is disabled until
    // the start is moved back to 1 December.
    toDate->setDate(QDate(2027, 1, 1));
    QVERIFY(!ok->isEnabled());
    QCOMPARE(namedControl<QLabel>(dialog, QStringLiteral("PeriodNote"))->text(),
             QStringLiteral("The period starts after its end."));
    fromDate->setDate(QDate(2026, 12, 1));
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.period(), (ResultsPeriod{QDate(2026, 12, 1), QDate(2027, 1, 1)}));
    // Unticking drops the start from the period, although its date field still holds 1 December.
    fromSet->click();
    QCOMPARE(dialog.period(), (ResultsPeriod{std::nullopt, QDate(2027, 1, 1)}));

    // The chooser returns what the dialog was left at when OK was pressed, and none on Cancel.
    PeriodDialogs periods(nullptr);
    for (const bool accept : {true, false}) {
        // periodFor does not return until its dialog is closed, so the clicks are queued
        // beforehand. The timer fires once the dialog runs its own event loop, when it is the
        // active modal widget.
        QTimer::singleShot(0, this, [accept] {
            auto *const shown = qobject_cast<PeriodDialog *>(QApplication::activeModalWidget());
            QVERIFY(shown != nullptr);
            // Only the end is set in both rounds, and just the button differs. The cancelled round
            // therefore shows that dates already entered are thrown away.
            namedControl<QCheckBox>(*shown, QStringLiteral("ToSet"))->click();
            namedControl<QDateEdit>(*shown, QStringLiteral("ToDate"))->setDate(QDate(2027, 1, 15));
            auto *const buttons = namedControl<QDialogButtonBox>(*shown, QStringLiteral("PeriodButtons"));
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const std::optional<ResultsPeriod> chosen = periods.periodFor(QStringLiteral("Print report"));
        if (accept)
            QCOMPARE(chosen, (ResultsPeriod{std::nullopt, QDate(2027, 1, 15)}));
        else
            QVERIFY(!chosen);
    }
}

void ResultsMenuTest::find_data()
{
    QTest::addColumn<QString>("query");
    // Each letter is one click, and "selected" lists the result expected after each of them. The
    // note is compared only after the last click.
    QTest::addColumn<QString>("steps"); // n: next, p: previous
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("note");

    QTest::newRow("by number") << "333333"
                               << "n" << QStringList{"333333"} << "The only result that matches.";
    QTest::newRow("by number with leading zeros")
        << "012345"
        << "n" << QStringList{"12345"} << "The only result that matches.";
    // The search starts after the selected 111111: 222222, then 444444, then round to 222222
    // again. That is the first of the two matches, so the note counts matches and not clicks.
    QTest::newRow("case and accents, going round")
        << "muller"
        << "nnn" << QStringList{"222222", "444444", "222222"} << "Result 1 of the 2 that match.";
    QTest::newRow("accented query") << "M\u00dcLLER"
                                    << "n" << QStringList{"222222"} << "Result 1 of the 2 that match.";
    QTest::newRow("first name with accent")
        << "zoe"
        << "n" << QStringList{"333333"} << "The only result that matches.";
    QTest::newRow("first last") << "bo m\u00fcl"
                                << "n" << QStringList{"222222"} << "The only result that matches.";
    QTest::newRow("last, first") << "lee, jo"
                                 << "n" << QStringList{"12345"} << "The only result that matches.";
    // 111111 is itself the first match, so going back from it wraps round to 12345. A second step
    // back returns to 111111, and one forward ends on 12345, the second of the two.
    QTest::newRow("previous goes round from the first")
        << "lee"
        << "ppn" << QStringList{"12345", "111111", "12345"} << "Result 2 of the 2 that match.";
    // The result selected before the search, 111111, is still selected afterwards.
    QTest::newRow("no match") << "smith"
                              << "n" << QStringList{"111111"} << "No result matches \"smith\".";
}

// Each match is selected as a selection by the user is, so its details show; with none, the
// selection stays and the dialog says so.
void ResultsMenuTest::find()
{
    QFETCH(QString, query);
    QFETCH(QString, steps);
    QFETCH(QStringList, selected);
    QFETCH(QString, note);

    ResultorMenu resultor(people());
    resultor.action(QStringLiteral("Find"))->trigger();
    auto *const dialog = resultor.window.findChild<QDialog *>(QStringLiteral("FindDialog"));
    QVERIFY(dialog != nullptr && dialog->isVisible());
    namedControl<QLineEdit>(*dialog, QStringLiteral("FindBox"))->setText(query);
    QStringList seen;
    // Every step starts from the result the previous one selected, so the selection is read after
    // each click and not only at the end.
    for (const QChar step : steps) {
        namedControl<QPushButton>(*dialog, step == QLatin1Char('n') ? QStringLiteral("NextMatch")
                                                                    : QStringLiteral("PreviousMatch"))
            ->click();
        seen << selectedNumber(resultor);
    }
    QCOMPARE(seen, selected);
    // The first detail line has to follow the last selection. A search that changed only the box's
    // text and not the details would fail here.
    QCOMPARE(ResultsDriver(resultor.window).detailLine(0)->text(),
             QStringLiteral("Employee Number : ") + selected.last());
    QCOMPARE(namedControl<QLabel>(*dialog, QStringLiteral("FindNote"))->text(), note);
}

// Ctrl+F opens the dialog with the focus in its box, Enter finds, F3 and Shift+F3 go on from the
// selected result in the window and in the dialog; F3 before anything was typed opens the dialog.
void ResultsMenuTest::findWithTheKeys()
{
    ResultorMenu resultor(people());
    resultor.window.show();
    // Keyboard focus goes only to an active window, so the test waits for activation here, and not
    // just for the window to be on screen.
    QVERIFY(QTest::qWaitForWindowActive(&resultor.window));
    QTest::keyClick(&resultor.window, Qt::Key_F3);
    auto *const dialog = resultor.window.findChild<QDialog *>(QStringLiteral("FindDialog"));
    QVERIFY(dialog != nullptr && dialog->isVisible());
    // The same pointer is used after this, so closing has to hide the dialog and not delete it.
    // Ctrl+F then shows it again.
    dialog->close();

    QTest::keyClick(&resultor.window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *const box = namedControl<QLineEdit>(*dialog, QStringLiteral("FindBox"));
    // Focus may arrive a little after the window becomes active, so this check retries instead of
    // looking once.
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, QStringLiteral("lee"));
    QTest::keyClick(box, Qt::Key_Return);
    // 111111 also matches "lee", but Enter looks for the next match after the selection, so it
    // goes to 12345. F3 then wraps round to 111111, and Shift+F3 goes back to 12345.
    QCOMPARE(selectedNumber(resultor), QStringLiteral("12345"));
    QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(selectedNumber(resultor), QStringLiteral("111111"));
    QTest::keyClick(box, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selectedNumber(resultor), QStringLiteral("12345"));

    // The dialog is still open but no longer active, so this key press reaches the window's own
    // shortcut. It uses the text typed in the dialog and steps back from 12345 to 111111.
    resultor.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&resultor.window));
    QTest::keyClick(&resultor.window, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selectedNumber(resultor), QStringLiteral("111111"));
}

// The tests show widgets, so this main creates a QApplication and needs a platform that can show
// and activate windows.
QTEST_MAIN(ResultsMenuTest)
#include "ResultsMenuTest.moc"
