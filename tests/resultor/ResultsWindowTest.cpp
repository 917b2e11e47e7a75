/*
 * Tests a results window from the outside: it puts files in a data folder, opens the window over
 * them, drives the real combo box, list and button, then checks both the screen and the bytes on
 * disk. Each test builds its own Resultor, fills its folder, and only then calls open(), since the
 * first display comes from what is stored at that moment. Questions and notices go to a fake that
 * records them, so tests can count and read them and choose the answer. Expected and actual window
 * states are compared as string lists built in the same order. The file step hook is the one piece
 * of state that outlives a test, and it is cleared after each.
 */
#include "ResultsWindow.h"
#include "FakeMessages.h"
#include "FileSteps.h"
#include "NamedAction.h"
#include "ResultsFile.h"
#include "TestFolder.h"
#include "TestRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

using ExamData::TestRecord;
using Records = std::vector<TestRecord>;

// QFETCH and addColumn carry these types through QVariant, which needs the metatype declared at
// global scope, before the first use and outside the unnamed namespace.
Q_DECLARE_METATYPE(TestRecord)
Q_DECLARE_METATYPE(Records)

namespace {

const QString Confirmation = QStringLiteral("Are you sure you want to delete this record?");

// Ordered by label index, the order in which View::captions() reads them. The texts are not
// prefixes of the filled captions: label 2 starts as "Finish Date" but becomes "Finish Time :
// 3/4/2024" once a record is shown, so a comparison can tell the untouched state from a filled
// one.
const QStringList StartCaptions{"Employee Number", "Employee Name",          "Finish Date",
                                "Total Time",      "Number Questions Wrong", "Questions Wrong :"};

// The parameter order differs from the field order of TestRecord: here the wrong positions come
// second, while the aggregate takes number, first name, last name, finish date, milliseconds and
// then the wrong positions. The finish date is the same for each record, so tests that need
// distinct records vary the other fields.
TestRecord record(std::int32_t number, std::vector<std::int16_t> wrong = {}, std::int32_t totalTime = 125400,
                  std::string first = "Ann", std::string last = "Lee")
{
    return TestRecord{number, std::move(first), std::move(last), "3/4/2024", totalTime, std::move(wrong)};
}

// Three records whose times are not whole seconds, so that a removal only succeeds when the
// window names the record with its stored milliseconds.
const Records Three{record(111111, {0}, 125400), record(222222, {0, 2}, 59999, "Bo", "Kay"),
                    record(333333, {1}, 600001, "Cy", "Moe")};

// Gives the combo box entries expected for these records, in the same order and as plain decimal
// without padding.
QStringList numbers(const Records &records)
{
    QStringList numbers;
    for (const TestRecord &record : records)
        numbers.append(QString::number(record.employeeNumber));
    return numbers;
}

// A data folder for one test, which also stores and loads results records.
class ResultsFolder : public TestFolder {
public:
    // Writes one record after another, so file order equals list order. An empty list makes no
    // call and therefore creates no file; a test that wants a file without records has to write a
    // zero count itself.
    void append(const Records &records) const
    {
        for (const TestRecord &record : records)
            ExamData::ResultsFile::appendTestRecord(dataFolder(), record);
    }
    // Empty when the file could not be loaded as records, so comparing the result directly with a
    // Records value fails in that case instead of passing for an empty list.
    std::optional<Records> load() const
    {
        const auto records = ExamData::ResultsFile::loadTestRecords(dataFolder());
        if (!records)
            return std::nullopt;
        return records->records();
    }
};

const QString Bank = QStringLiteral("questions.dat");
const QString Results = QStringLiteral("teststaken.dat");
const QString Temporary = QStringLiteral("teststaken.dat2");

// Encodes a count as two bytes, low byte first: 3 becomes 03 00. The bank files written here
// consist of nothing but such a count, and the results files start with one.
QByteArray count(std::int16_t count)
{
    // Going through the unsigned type keeps the shift free of sign extension, so negative counts
    // can be written too: -2 becomes 0xFFFE, stored as FE FF.
    const auto value = static_cast<std::uint16_t>(count);
    return QByteArray{} + char(value & 0xFF) + char(value >> 8);
}

// The window's controls, found as a screen reader or a test finds them.
// The glance at a window that lists these records with the tally `lines`, the first one selected.
QStringList firstSelected(const Records &records, const QStringList &lines)
{
    // Must keep the four parts in the order of View::glance(). For records 222222 and 333333 the
    // parts are "222222,333333", the joined tally, "0" for the selected index and "Employee Number
    // : 222222". The records must not be empty, because the first number is taken without a check.
    return {numbers(records).join(QLatin1Char(',')), lines.join(QLatin1Char(',')), QStringLiteral("0"),
            QStringLiteral("Employee Number : ") + numbers(records)[0]};
}

// Holds plain pointers to children that the window owns, so a View is usable only as long as its
// window exists. The getters read the controls anew on each call, which lets a test keep one View
// and compare states before and after a click.
class View {
public:
    explicit View(QWidget &window)
        : box(window.findChild<QComboBox *>("EmployeeBox"))
        , list(window.findChild<QListView *>("WrongList"))
        , deleteButton(window.findChild<QPushButton *>("DeleteRecord"))
    {
        // Label 0 lands at position 0 and so on, which is what lets tests use the label number as
        // an index into captions(). A label that is not found is still appended, as a null
        // pointer, to keep the positions aligned.
        for (int index = 0; index < 6; ++index)
            stats.append(window.findChild<QLabel *>(QStringLiteral("EmployeeStatsLabel%1").arg(index)));
    }

    // findChild yields null for a missing name or a wrong type. The getters dereference without
    // checking, so this has to hold before one of them is called.
    bool complete() const { return box && list && deleteButton && !stats.contains(nullptr); }

    QStringList entries() const
    {
        QStringList entries;
        for (int index = 0; index < box->count(); ++index)
            entries.append(box->itemText(index));
        return entries;
    }
    QStringList wrongLines() const
    {
        QStringList lines;
        // Reads the text through the model, so rows scrolled out of view or not yet painted are
        // included.
        const QAbstractItemModel *const model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines.append(model->index(row, 0).data().toString());
        return lines;
    }
    QStringList captions() const
    {
        QStringList captions;
        for (const QLabel *label : stats)
            captions.append(label->text());
        return captions;
    }
    // What the window shows at a glance: its entries, its tally, the selected entry and the first
    // detail line.
    QStringList glance() const
    {
        return {entries().join(QLatin1Char(',')), wrongLines().join(QLatin1Char(',')),
                QString::number(box->currentIndex()), captions()[0]};
    }

    QComboBox *const box;
    QListView *const list;
    QPushButton *const deleteButton;
    QList<QLabel *> stats;
};

// One test's Resultor: the data folder, which the test fills first, then the window opened over
// it with its controls found, and the messages it shows.
class Resultor {
public:
    // Call this after the folder is filled. The returned reference points into this object and
    // lasts as long as it does. A missing control ends the whole run through qFatal, because the
    // tests would otherwise dereference a null pointer.
    const View &open()
    {
        m_window.emplace(folder.dataFolder(), messages);
        m_controls.emplace(*m_window);
        if (!m_controls->complete())
            qFatal("the results window lacks one of its controls");
        return *m_controls;
    }

    // Valid only after open(); before that the optional is empty and must not be dereferenced.
    ResultsWindow &window() { return *m_window; }

    // Stores a bank of three questions and the three records.
    void storeThree()
    {
        QVERIFY(folder.write(Bank, count(3)));
        folder.append(Three);
    }

    // Members are destroyed in reverse order, so the controls and the window go first, and the
    // folder and the messages handed to the window outlive it. Keep these two declared above the
    // optionals.
    ResultsFolder folder;
    FakeMessages messages;

private:
    std::optional<ResultsWindow> m_window;
    std::optional<View> m_controls;
};

} // namespace

// Qt Test runs the private slots by itself. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row.
class ResultsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void opensEmpty_data();
    void opensEmpty();
    void layout();
    void tally_data();
    void tally();
    void detailCaptions_data();
    void detailCaptions();
    void selectingAnotherEntryReplacesAllCaptions();
    void damagedQuestionCount_data();
    void damagedQuestionCount();
    void damagedResultsFile_data();
    void damagedResultsFile();

    void answerNoChangesNothing();
    void deleteRecord_data();
    void deleteRecord();
    void deleteOnlyRecord();
    void recordAppendedAfterOpeningAppearsLast();
    void deleteWithNoEntryReadsFileAnew();
    void fileGoneBeforeDeletion();
    void recordChangedByAnotherProgram();
    void fileSystemErrorDuringRemoval();
    void enterPressesDeleteRecord();
};

void ResultsWindowTest::cleanup()
{
    // Runs after each test function and each row, also when an assertion ended it early, so a hook
    // installed by one test cannot make file steps fail in the next.
    ExamData::FileSteps::setHook({});
}

void ResultsWindowTest::opensEmpty_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::newRow("neither file") << QByteArray();
    QTest::newRow("bank without results") << count(3);
}

void ResultsWindowTest::opensEmpty()
{
    QFETCH(QByteArray, bank);
    Resultor resultor;
    // A null array stands for "write no file". This differs from count(0), which is not null and
    // produces a bank that exists and holds zero questions.
    if (!bank.isNull())
        QVERIFY(resultor.folder.write(Bank, bank));
    const View &view = resultor.open();

    QVERIFY(view.entries().isEmpty());
    QVERIFY(view.wrongLines().isEmpty());
    QCOMPARE(view.box->currentIndex(), -1);
    QCOMPARE(view.captions(), StartCaptions);
    QVERIFY(resultor.messages.informed.isEmpty());

    // With no entry selected the window still asks, but the question carries no record details.
    // Answering yes must neither create a results file nor leave a temporary one.
    view.deleteButton->click();
    QCOMPARE(resultor.messages.asked, QStringList{Confirmation});
    QVERIFY(view.entries().isEmpty());
    QCOMPARE(view.captions(), StartCaptions);
    QVERIFY(!resultor.folder.exists(Results));
    QVERIFY(!resultor.folder.exists(Temporary));
}

// Uses a long name and 41 wrong positions so that the name label and the wrong questions label
// both get more text than the start size holds.
void ResultsWindowTest::layout()
{
    Resultor resultor;
    resultor.folder.append(
        {record(7, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
                125400, "Maximiliana", "Featherstonehaugh")});
    const View &view = resultor.open();

    QCOMPARE(resultor.window().windowTitle(), QStringLiteral("Resultor"));
    verifyClientArea(resultor.window(), QSize(5655 / 15, 2865 / 15));
    QVERIFY(!view.box->isEditable());
    QCOMPARE(view.box->accessibleName(), QStringLiteral("Employee Number"));
    QCOMPARE(view.list->accessibleName(), QStringLiteral("Questions Wrong"));

    // Captions that outgrow the start size widen their label in place; the wrong questions wrap
    // within their fixed label.
    const QLabel *name = view.stats[1];
    QCOMPARE(name->pos(), QPoint(0, 720 / 15));
    QCOMPARE(name->size(), name->sizeHint());
    QVERIFY(name->width() > 1155 / 15);
    QCOMPARE(view.stats[5]->geometry(), QRect(0, 2160 / 15, 4440 / 15, 555 / 15));
    QVERIFY(view.stats[5]->wordWrap());

    // Keyboard focus exists only in an active window, so the window is shown and waited for before
    // the tab order is checked. The list ends with the button it began with, which proves that the
    // order is a closed loop.
    resultor.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&resultor.window()));
    const QList<QWidget *> tabOrder{view.deleteButton, view.list, view.box, view.deleteButton};
    for (QWidget *expected : tabOrder) {
        QCOMPARE(QApplication::focusWidget(), expected);
        QTest::keyClick(expected, Qt::Key_Tab);
    }
}

void ResultsWindowTest::tally_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("three records") << count(3)
                                   << Records{record(111111, {0}), record(222222, {0, 2}), record(12345)}
                                   << QStringList{"Q1 - 2", "Q2 - 0", "Q3 - 1"};
    // Positions count from zero, so a bank of two questions has 0 and 1. Of -1, 1, 2 and 32767
    // only position 1 counts, giving "Q2 - 1"; the others are left out without a message.
    QTest::newRow("positions the bank does not have")
        << count(2) << Records{record(1, {-1, 1, 2, 32767})} << QStringList{"Q1 - 0", "Q2 - 1"};
    QTest::newRow("no bank") << QByteArray() << Records{record(1, {0}), record(2, {1})} << QStringList{};
    QTest::newRow("empty bank") << count(0) << Records{record(1, {0})} << QStringList{};
    QTest::newRow("results without a record") << count(2) << Records{} << QStringList{"Q1 - 0", "Q2 - 0"};
}

void ResultsWindowTest::tally()
{
    QFETCH(QByteArray, bank);
    QFETCH(Records, records);
    QFETCH(QStringList, lines);
    Resultor resultor;
    if (!bank.isNull())
        QVERIFY(resultor.folder.write(Bank, bank));
    // Appending nothing would leave no results file, so this row writes a bare zero count. The
    // tally then lists the bank's questions with zeros instead of staying empty.
    if (records.empty())
        QVERIFY(resultor.folder.write(Results, count(0)));
    resultor.folder.append(records);

    const View &view = resultor.open();

    QCOMPARE(view.wrongLines(), lines);
    QCOMPARE(view.entries(), numbers(records));
    QVERIFY(resultor.messages.informed.isEmpty());
    if (records.empty()) {
        QCOMPARE(view.box->currentIndex(), -1);
        QCOMPARE(view.captions(), StartCaptions);
    } else {
        QCOMPARE(view.box->currentIndex(), 0);
        QCOMPARE(view.captions()[0], "Employee Number : " + numbers(records)[0]);
    }
}

void ResultsWindowTest::detailCaptions_data()
{
    QTest::addColumn<TestRecord>("record");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("caption");

    QTest::newRow("number without leading zero") << record(12345) << 0 << "Employee Number : 12345";
    QTest::newRow("last name first") << record(1, {}, 0, "Ann", "Lee") << 1 << "Employee Name : Lee, Ann";
    QTest::newRow("name beyond ASCII")
        << record(1, {}, 0, "Zoë", "Müller") << 1 << "Employee Name : Müller, Zoë";
    QTest::newRow("finish date as stored") << record(1) << 2 << "Finish Time : 3/4/2024";
    // Milliseconds are cut to whole seconds, not rounded, and minutes do not roll over into hours:
    // 125400 ms is 125 s, shown as 2:05; 59999 ms stays at 0:59; 3600000 ms is 60:00.
    QTest::newRow("125400 ms") << record(1, {}, 125400) << 3 << "Total Time : 2:05";
    QTest::newRow("59999 ms truncated") << record(1, {}, 59999) << 3 << "Total Time : 0:59";
    QTest::newRow("an hour") << record(1, {}, 3600000) << 3 << "Total Time : 60:00";
    QTest::newRow("ten minutes") << record(1, {}, 600000) << 3 << "Total Time : 10:00";
    QTest::newRow("no wrong answers, count") << record(1) << 4 << "Number Questions Wrong : 0";
    QTest::newRow("no wrong answers, list") << record(1) << 5 << "Questions Wrong : ";
    QTest::newRow("three wrong, count") << record(1, {0, 4, 6}) << 4 << "Number Questions Wrong : 3";
    // Stored positions are zero-based and shown from one, so 0, 4 and 6 appear as 1, 5 and 7.
    QTest::newRow("three wrong, list") << record(1, {0, 4, 6}) << 5 << "Questions Wrong : 1, 5, 7";
    QTest::newRow("one wrong, list") << record(1, {11}) << 5 << "Questions Wrong : 12";
}

void ResultsWindowTest::detailCaptions()
{
    QFETCH(TestRecord, record);
    QFETCH(int, label);
    QFETCH(QString, caption);
    Resultor resultor;
    // No bank is written: the captions come from the record alone and must be right without one.
    resultor.folder.append({record});

    const View &view = resultor.open();
    QCOMPARE(view.captions()[label], caption);
}

void ResultsWindowTest::selectingAnotherEntryReplacesAllCaptions()
{
    Resultor resultor;
    // The second record has no wrong answers, so its last caption must shrink to the bare
    // "Questions Wrong : ". Text left over from the first record would show up there.
    resultor.folder.append(
        {record(123456, {0, 4, 6}, 125400, "Ann", "Lee"), record(654321, {}, 59999, "Bo", "Kay")});
    const View &view = resultor.open();
    resultor.window().show();

    const QStringList first{"Employee Number : 123456",   "Employee Name : Lee, Ann",
                            "Finish Time : 3/4/2024",     "Total Time : 2:05",
                            "Number Questions Wrong : 3", "Questions Wrong : 1, 5, 7"};
    const QStringList second{"Employee Number : 654321",   "Employee Name : Kay, Bo",
                             "Finish Time : 3/4/2024",     "Total Time : 0:59",
                             "Number Questions Wrong : 0", "Questions Wrong : "};
    QCOMPARE(view.captions(), first);

    QTest::keyClick(view.box, Qt::Key_Down);
    QCOMPARE(view.box->currentIndex(), 1);
    QCOMPARE(view.captions(), second);

    QTest::keyClick(view.box, Qt::Key_Up);
    QCOMPARE(view.captions(), first);
    QCOMPARE(view.entries(), (QStringList{"123456", "654321"}));
}

void ResultsWindowTest::damagedQuestionCount_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::newRow("negative count") << count(-1);
    QTest::newRow("one byte") << QByteArray(1, '\x03');
}

// A bank that exists but cannot be read as a count costs only the tally: the entries still load
// and the first is selected. Unlike a bank that is absent, it is reported, once, in a message
// naming the file, and its bytes stay as they were.
void ResultsWindowTest::damagedQuestionCount()
{
    QFETCH(QByteArray, bank);
    Resultor resultor;
    QVERIFY(resultor.folder.write(Bank, bank));
    resultor.folder.append({record(1, {0}), record(2, {1})});

    const View &view = resultor.open();

    QVERIFY(view.wrongLines().isEmpty());
    QCOMPARE(view.entries(), (QStringList{"1", "2"}));
    QCOMPARE(view.box->currentIndex(), 0);
    // The size is checked before the first message is read, because a failing QCOMPARE leaves the
    // test and so guards the index.
    QCOMPARE(resultor.messages.informed.size(), 1);
    QVERIFY2(resultor.messages.informed[0].contains(Bank), qPrintable(resultor.messages.informed[0]));
    QCOMPARE(resultor.folder.read(Bank), bank);
}

void ResultsWindowTest::damagedResultsFile_data()
{
    QTest::addColumn<QByteArray>("results");
    QTest::newRow("negative count") << count(-2);
    QTest::newRow("fewer records than the count")
        << count(2) + QByteArray::fromHex("01000000 416e6e00 4c656500 6400 00000000 0000");
    QTest::newRow("text without its end") << count(1) + QByteArray::fromHex("01000000 416e6e");
}

void ResultsWindowTest::damagedResultsFile()
{
    QFETCH(QByteArray, results);
    Resultor resultor;
    // The bank is readable, so the empty tally checked below is due to the results file alone.
    QVERIFY(resultor.folder.write(Bank, count(2)));
    QVERIFY(resultor.folder.write(Results, results));

    const View &view = resultor.open();

    QCOMPARE(resultor.messages.informed.size(), 1);
    QVERIFY2(resultor.messages.informed[0].contains(Results), qPrintable(resultor.messages.informed[0]));
    QVERIFY(view.entries().isEmpty());
    QVERIFY(view.wrongLines().isEmpty());
    QCOMPARE(view.captions(), StartCaptions);

    // A deletion never touches the damaged file: it reads it again and says so again.
    view.deleteButton->click();
    QCOMPARE(resultor.messages.asked.size(), 1);
    QCOMPARE(resultor.messages.informed.size(), 2);
    QVERIFY(view.entries().isEmpty());
    QCOMPARE(resultor.folder.read(Results), results);
    QVERIFY(!resultor.folder.exists(Temporary));
}

void ResultsWindowTest::answerNoChangesNothing()
{
    Resultor resultor;
    resultor.storeThree();
    const QByteArray bytes = resultor.folder.read(Results);

    const View &view = resultor.open();
    // Selecting an entry other than the first makes it visible if a refused deletion reloads the
    // list, since a reload would move the selection back to index 0.
    view.box->setCurrentIndex(1);
    const QStringList captions = view.captions();
    const QStringList lines = view.wrongLines();

    resultor.messages.answer = false;
    view.deleteButton->click();

    // The question names whose result it is, below it.
    QCOMPARE(resultor.messages.asked,
             QStringList{Confirmation
                         + "\n\nEmployee Number : 222222\nEmployee Name : Kay, Bo\nFinish Time : 3/4/2024"});
    QCOMPARE(view.entries(), numbers(Three));
    QCOMPARE(view.box->currentIndex(), 1);
    QCOMPARE(view.captions(), captions);
    QCOMPARE(view.wrongLines(), lines);
    QCOMPARE(resultor.folder.read(Results), bytes);
    QVERIFY(!resultor.folder.exists(Temporary));
}

void ResultsWindowTest::deleteRecord_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<int>("selected");
    QTest::addColumn<Records>("remaining");
    QTest::addColumn<QStringList>("lines");

    // Each row's tally follows from the wrong positions {0}, {0, 2} and {1} of the three records.
    // Without the first, {0, 2} and {1} remain and each question counts 1; without the last, {0}
    // and {0, 2} give 2, 0 and 1.
    QTest::newRow("first") << count(3) << 0 << Records{Three[1], Three[2]}
                           << QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 1"};
    QTest::newRow("middle") << count(3) << 1 << Records{Three[0], Three[2]}
                            << QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 0"};
    QTest::newRow("last selects the first")
        << count(3) << 2 << Records{Three[0], Three[1]} << QStringList{"Q1 - 2", "Q2 - 0", "Q3 - 1"};
    QTest::newRow("no question bank") << QByteArray() << 0 << Records{Three[1], Three[2]} << QStringList{};
}

void ResultsWindowTest::deleteRecord()
{
    QFETCH(QByteArray, bank);
    QFETCH(int, selected);
    QFETCH(Records, remaining);
    QFETCH(QStringList, lines);
    Resultor resultor;
    if (!bank.isNull())
        QVERIFY(resultor.folder.write(Bank, bank));
    resultor.folder.append(Three);

    const View &view = resultor.open();
    view.box->setCurrentIndex(selected);
    view.deleteButton->click();

    QVERIFY2(resultor.messages.informed.isEmpty(), qPrintable(resultor.messages.informed.join('\n')));
    // After a deletion the first remaining entry is selected whichever one was removed, so one
    // expected state serves each row.
    QCOMPARE(view.glance(), firstSelected(remaining, lines));
    QVERIFY(resultor.folder.load() == remaining);
    QVERIFY(!resultor.folder.exists(Temporary));
}

void ResultsWindowTest::deleteOnlyRecord()
{
    Resultor resultor;
    QVERIFY(resultor.folder.write(Bank, count(1)));
    resultor.folder.append({record(123456, {0})});

    const View &view = resultor.open();
    const QStringList details = view.captions();
    QCOMPARE(details[0], QStringLiteral("Employee Number : 123456"));

    view.deleteButton->click();
    // Removing the last record deletes the results file instead of leaving one with a zero count.
    // The captions are the exception on screen: they keep the details of the removed record and do
    // not return to the start texts.
    QVERIFY(!resultor.folder.exists(Results));
    QVERIFY(!resultor.folder.exists(Temporary));
    QVERIFY(view.entries().isEmpty());
    QVERIFY(view.wrongLines().isEmpty());
    QCOMPARE(view.box->currentIndex(), -1);
    QCOMPARE(view.captions(), details);

    // Another click still asks, and then finds nothing to do.
    view.deleteButton->click();
    QCOMPARE(resultor.messages.asked.size(), 2);
    QVERIFY(resultor.messages.informed.isEmpty());
    QVERIFY(view.entries().isEmpty());
    QCOMPARE(view.captions(), details);
    QVERIFY(!resultor.folder.exists(Results));
}

void ResultsWindowTest::recordAppendedAfterOpeningAppearsLast()
{
    Resultor resultor;
    QVERIFY(resultor.folder.write(Bank, count(3)));
    resultor.folder.append({Three[0], Three[1]});

    const View &view = resultor.open();
    resultor.folder.append({Three[2]});
    // The window does not follow changes on disk by itself; the new record appears only when a
    // deletion makes it read the file again.
    QCOMPARE(view.entries(), numbers({Three[0], Three[1]}));

    view.deleteButton->click();
    QCOMPARE(view.entries(), numbers({Three[1], Three[2]}));
    QCOMPARE(view.wrongLines(), (QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 1"}));
    QVERIFY(resultor.folder.load() == (Records{Three[1], Three[2]}));
}

void ResultsWindowTest::deleteWithNoEntryReadsFileAnew()
{
    Resultor resultor;
    QVERIFY(resultor.folder.write(Bank, count(3)));
    const View &view = resultor.open();

    resultor.folder.append(Three);
    const QByteArray bytes = resultor.folder.read(Results);
    // The click had no selected entry, so nothing is removed even though the file now holds
    // records. It only loads them and selects the first.
    view.deleteButton->click();

    QCOMPARE(resultor.messages.asked, QStringList{Confirmation});
    QCOMPARE(resultor.folder.read(Results), bytes);
    QCOMPARE(view.glance(), firstSelected(Three, {"Q1 - 2", "Q2 - 1", "Q3 - 1"}));
}

void ResultsWindowTest::fileGoneBeforeDeletion()
{
    Resultor resultor;
    resultor.storeThree();
    const View &view = resultor.open();
    const QStringList details = view.captions();

    // A results file that has vanished is not an error: the click empties the entries and the
    // tally without a message, while the captions keep the last details.
    QVERIFY(resultor.folder.remove(Results));
    view.deleteButton->click();

    QVERIFY(resultor.messages.informed.isEmpty());
    QVERIFY(view.entries().isEmpty());
    QVERIFY(view.wrongLines().isEmpty());
    QCOMPARE(view.captions(), details);
    QVERIFY(!resultor.folder.exists(Results));

    // What is recorded later shows up on the next click and is not removed by it.
    resultor.folder.append({Three[2]});
    view.deleteButton->click();
    QCOMPARE(view.entries(), numbers({Three[2]}));
    QVERIFY(resultor.folder.load() == Records{Three[2]});
}

void ResultsWindowTest::recordChangedByAnotherProgram()
{
    Resultor resultor;
    resultor.storeThree();
    const View &view = resultor.open();
    // The window now shows 222222 at index 1. Once the first record is removed from the file,
    // index 1 holds 333333, so deleting by position alone would remove the wrong person's result.
    // The window has to refuse, say so, and show the file's present content with the first entry
    // selected.
    view.box->setCurrentIndex(1);

    // Meanwhile another program removes the first record, so the one shown moves up.
    ExamData::ResultsFile::removeTestRecord(resultor.folder.dataFolder(), 0, Three[0]);
    const QByteArray bytes = resultor.folder.read(Results);
    view.deleteButton->click();

    QCOMPARE(resultor.messages.informed.size(), 1);
    QVERIFY2(resultor.messages.informed[0].contains(QStringLiteral("another program")),
             qPrintable(resultor.messages.informed[0]));
    QCOMPARE(resultor.folder.read(Results), bytes);
    QCOMPARE(view.glance(), firstSelected({Three[1], Three[2]}, {"Q1 - 1", "Q2 - 1", "Q3 - 1"}));
}

void ResultsWindowTest::fileSystemErrorDuringRemoval()
{
    Resultor resultor;
    resultor.storeThree();
    const QByteArray bytes = resultor.folder.read(Results);
    const View &view = resultor.open();
    view.box->setCurrentIndex(2);

    using ExamData::FileSteps::Step;
    // Returning an errno value makes that step fail, and zero lets it go ahead. Only the rename
    // fails, so the results file must still hold its old bytes, and the message must contain the
    // system's text for the error.
    ExamData::FileSteps::setHook(
        [](Step step, const std::string &) { return step == Step::Rename ? EIO : 0; });
    view.deleteButton->click();
    // Cleared right after the click so that the checks below run with the file steps working
    // normally again.
    ExamData::FileSteps::setHook({});

    QCOMPARE(resultor.messages.informed.size(), 1);
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    QVERIFY2(resultor.messages.informed[0].contains(reason), qPrintable(resultor.messages.informed[0]));
    QCOMPARE(resultor.folder.read(Results), bytes);
    // The records are unchanged, but the selection has moved from index 2 to 0: a failed removal
    // also ends in a reload.
    QCOMPARE(view.glance(), firstSelected(Three, {"Q1 - 2", "Q2 - 1", "Q3 - 1"}));
}

// Enter on the focused button does what Space does: it asks to delete the selected record.
void ResultsWindowTest::enterPressesDeleteRecord()
{
    Resultor resultor;
    resultor.storeThree();

    // Answering no keeps the first record in place, so the second key press must ask the very same
    // question.
    resultor.messages.answer = false;
    const View &view = resultor.open();
    resultor.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&resultor.window()));
    view.deleteButton->setFocus();
    // The main Enter key and the one on the keypad are different key codes in Qt, so each is
    // pressed once and each must ask.
    QTest::keyClick(view.deleteButton, Qt::Key_Return);
    QTest::keyClick(view.deleteButton, Qt::Key_Enter, Qt::KeypadModifier);
    const QString first =
        Confirmation + "\n\nEmployee Number : 111111\nEmployee Name : Lee, Ann\nFinish Time : 3/4/2024";
    QCOMPARE(resultor.messages.asked, QStringList({first, first}));
    QCOMPARE(view.entries(), numbers(Three));
}

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ResultsWindowTest)
#include "ResultsWindowTest.moc"
