#include "FileSteps.h"
#include "FakeMessages.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "TestRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using ExamData::TestRecord;
using Records = std::vector<TestRecord>;

Q_DECLARE_METATYPE(TestRecord)
Q_DECLARE_METATYPE(Records)

namespace {

const QString Confirmation = QStringLiteral("Are you sure you want to delete this record?");

const QStringList StartCaptions{"Employee Number", "Employee Name",         "Finish Date",
                                "Total Time",      "Number Questions Wrong", "Questions Wrong :"};

TestRecord Record(std::int32_t number, std::vector<std::int16_t> wrong = {}, std::int32_t totalTime = 125400,
                  std::string first = "Ann", std::string last = "Lee")
{
    return TestRecord{number, std::move(first), std::move(last), "3/4/2024", totalTime, std::move(wrong)};
}

// Three records whose times are not whole seconds, so that a removal only succeeds when the
// window names the record with its stored milliseconds.
const Records Three{Record(111111, {0}, 125400), Record(222222, {0, 2}, 59999, "Bo", "Kay"),
                    Record(333333, {1}, 600001, "Cy", "Moe")};

QStringList Numbers(const Records &records)
{
    QStringList numbers;
    for (const TestRecord &record : records)
        numbers.append(QString::number(record.EmployeeNumber));
    return numbers;
}

// A data folder for one test.
class DataFolder {
public:
    QString Path() const { return dir.path(); }
    std::string NativePath() const { return QFile::encodeName(dir.path()).toStdString(); }

    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray Read(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString &name) const { return QFile::exists(dir.filePath(name)); }
    void Remove(const QString &name) const { QVERIFY(QFile::remove(dir.filePath(name))); }

    void Append(const Records &records) const
    {
        for (const TestRecord &record : records)
            ExamData::ResultsFile::AppendTestRecord(NativePath(), record);
    }
    std::optional<Records> Load() const
    {
        const auto records = ExamData::ResultsFile::LoadTestRecords(NativePath());
        if (!records)
            return std::nullopt;
        return records->Records();
    }

private:
    QTemporaryDir dir;
};

const QString Bank = QStringLiteral("questions.dat");
const QString Results = QStringLiteral("teststaken.dat");
const QString Temporary = QStringLiteral("teststaken.dat2");

QByteArray Count(std::int16_t count)
{
    const auto value = static_cast<std::uint16_t>(count);
    return QByteArray{} + char(value & 0xFF) + char(value >> 8);
}

// The window's controls, found as a screen reader or a test finds them.
class View {
public:
    explicit View(QWidget &window)
        : Box(window.findChild<QComboBox *>("EmployeeBox"))
        , List(window.findChild<QListView *>("WrongList"))
        , Delete(window.findChild<QPushButton *>("DeleteRecord"))
    {
        for (int index = 0; index < 6; ++index)
            Stats.append(window.findChild<QLabel *>(QStringLiteral("EmployeeStatsLabel%1").arg(index)));
    }

    bool Complete() const { return Box && List && Delete && !Stats.contains(nullptr); }

    QStringList Entries() const
    {
        QStringList entries;
        for (int index = 0; index < Box->count(); ++index)
            entries.append(Box->itemText(index));
        return entries;
    }
    QStringList WrongLines() const
    {
        QStringList lines;
        const QAbstractItemModel *const model = List->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines.append(model->index(row, 0).data().toString());
        return lines;
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (const QLabel *label : Stats)
            captions.append(label->text());
        return captions;
    }

    QComboBox *const Box;
    QListView *const List;
    QPushButton *const Delete;
    QList<QLabel *> Stats;
};

} // namespace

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
    ExamData::FileSteps::SetHook({});
}

void ResultsWindowTest::opensEmpty_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::newRow("neither file") << QByteArray();
    QTest::newRow("bank without results") << Count(3);
}

void ResultsWindowTest::opensEmpty()
{
    QFETCH(QByteArray, bank);
    DataFolder folder;
    if (!bank.isNull())
        folder.Write(Bank, bank);
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());

    QVERIFY(view.Entries().isEmpty());
    QVERIFY(view.WrongLines().isEmpty());
    QCOMPARE(view.Box->currentIndex(), -1);
    QCOMPARE(view.Captions(), StartCaptions);
    QVERIFY(messages.Informed.isEmpty());

    view.Delete->click();
    QCOMPARE(messages.Asked, QStringList{Confirmation});
    QVERIFY(view.Entries().isEmpty());
    QCOMPARE(view.Captions(), StartCaptions);
    QVERIFY(!folder.Exists(Results));
    QVERIFY(!folder.Exists(Temporary));
}

void ResultsWindowTest::layout()
{
    DataFolder folder;
    folder.Append({Record(7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                              22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
                          125400, "Maximiliana", "Featherstonehaugh")});
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());

    QCOMPARE(window.windowTitle(), QStringLiteral("Resultor"));
    QCOMPARE(window.size(), QSize(5655 / 15, 2865 / 15));
    QVERIFY(!view.Box->isEditable());
    QCOMPARE(view.Box->accessibleName(), QStringLiteral("Employee Number"));
    QCOMPARE(view.List->accessibleName(), QStringLiteral("Questions Wrong"));

    // Captions that outgrow the start size widen their label in place; the wrong questions wrap
    // within their fixed label.
    const QLabel *name = view.Stats[1];
    QCOMPARE(name->pos(), QPoint(0, 720 / 15));
    QCOMPARE(name->size(), name->sizeHint());
    QVERIFY(name->width() > 1155 / 15);
    QCOMPARE(view.Stats[5]->geometry(), QRect(0, 2160 / 15, 4440 / 15, 555 / 15));
    QVERIFY(view.Stats[5]->wordWrap());

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QList<QWidget *> tabOrder{view.Delete, view.List, view.Box, view.Delete};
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

    QTest::newRow("three records") << Count(3) << Records{Record(111111, {0}), Record(222222, {0, 2}), Record(12345)}
                                   << QStringList{"Q1 - 2", "Q2 - 0", "Q3 - 1"};
    QTest::newRow("positions the bank does not have")
        << Count(2) << Records{Record(1, {-1, 1, 2, 32767})} << QStringList{"Q1 - 0", "Q2 - 1"};
    QTest::newRow("no bank") << QByteArray() << Records{Record(1, {0}), Record(2, {1})} << QStringList{};
    QTest::newRow("empty bank") << Count(0) << Records{Record(1, {0})} << QStringList{};
    QTest::newRow("results without a record") << Count(2) << Records{} << QStringList{"Q1 - 0", "Q2 - 0"};
}

void ResultsWindowTest::tally()
{
    QFETCH(QByteArray, bank);
    QFETCH(Records, records);
    QFETCH(QStringList, lines);
    DataFolder folder;
    if (!bank.isNull())
        folder.Write(Bank, bank);
    if (records.empty())
        folder.Write(Results, Count(0));
    folder.Append(records);

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());

    QCOMPARE(view.WrongLines(), lines);
    QCOMPARE(view.Entries(), Numbers(records));
    QVERIFY(messages.Informed.isEmpty());
    if (records.empty()) {
        QCOMPARE(view.Box->currentIndex(), -1);
        QCOMPARE(view.Captions(), StartCaptions);
    } else {
        QCOMPARE(view.Box->currentIndex(), 0);
        QCOMPARE(view.Captions()[0], "Employee Number : " + Numbers(records)[0]);
    }
}

void ResultsWindowTest::detailCaptions_data()
{
    QTest::addColumn<TestRecord>("record");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("caption");

    QTest::newRow("number without leading zero") << Record(12345) << 0 << "Employee Number : 12345";
    QTest::newRow("last name first") << Record(1, {}, 0, "Ann", "Lee") << 1 << "Employee Name : Lee, Ann";
    QTest::newRow("name beyond ASCII") << Record(1, {}, 0, "Zoë", "Müller") << 1 << "Employee Name : Müller, Zoë";
    QTest::newRow("finish date as stored") << Record(1) << 2 << "Finish Time : 3/4/2024";
    QTest::newRow("125400 ms") << Record(1, {}, 125400) << 3 << "Total Time : 2:05";
    QTest::newRow("59999 ms truncated") << Record(1, {}, 59999) << 3 << "Total Time : 0:59";
    QTest::newRow("an hour") << Record(1, {}, 3600000) << 3 << "Total Time : 60:00";
    QTest::newRow("ten minutes") << Record(1, {}, 600000) << 3 << "Total Time : 10:00";
    QTest::newRow("no wrong answers, count") << Record(1) << 4 << "Number Questions Wrong : 0";
    QTest::newRow("no wrong answers, list") << Record(1) << 5 << "Questions Wrong : ";
    QTest::newRow("three wrong, count") << Record(1, {0, 4, 6}) << 4 << "Number Questions Wrong : 3";
    QTest::newRow("three wrong, list") << Record(1, {0, 4, 6}) << 5 << "Questions Wrong : 1, 5, 7";
    QTest::newRow("one wrong, list") << Record(1, {11}) << 5 << "Questions Wrong : 12";
}

void ResultsWindowTest::detailCaptions()
{
    QFETCH(TestRecord, record);
    QFETCH(int, label);
    QFETCH(QString, caption);
    DataFolder folder;
    folder.Append({record});

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    QCOMPARE(view.Captions()[label], caption);
}

void ResultsWindowTest::selectingAnotherEntryReplacesAllCaptions()
{
    DataFolder folder;
    folder.Append({Record(123456, {0, 4, 6}, 125400, "Ann", "Lee"), Record(654321, {}, 59999, "Bo", "Kay")});
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    window.show();

    const QStringList first{"Employee Number : 123456", "Employee Name : Lee, Ann", "Finish Time : 3/4/2024",
                            "Total Time : 2:05",        "Number Questions Wrong : 3", "Questions Wrong : 1, 5, 7"};
    const QStringList second{"Employee Number : 654321", "Employee Name : Kay, Bo",    "Finish Time : 3/4/2024",
                             "Total Time : 0:59",        "Number Questions Wrong : 0", "Questions Wrong : "};
    QCOMPARE(view.Captions(), first);

    QTest::keyClick(view.Box, Qt::Key_Down);
    QCOMPARE(view.Box->currentIndex(), 1);
    QCOMPARE(view.Captions(), second);

    QTest::keyClick(view.Box, Qt::Key_Up);
    QCOMPARE(view.Captions(), first);
    QCOMPARE(view.Entries(), (QStringList{"123456", "654321"}));
}

void ResultsWindowTest::damagedQuestionCount_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::newRow("negative count") << Count(-1);
    QTest::newRow("one byte") << QByteArray(1, '\x03');
}

void ResultsWindowTest::damagedQuestionCount()
{
    QFETCH(QByteArray, bank);
    DataFolder folder;
    folder.Write(Bank, bank);
    folder.Append({Record(1, {0}), Record(2, {1})});

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());

    QVERIFY(view.WrongLines().isEmpty());
    QCOMPARE(view.Entries(), (QStringList{"1", "2"}));
    QCOMPARE(view.Box->currentIndex(), 0);
    QCOMPARE(messages.Informed.size(), 1);
    QVERIFY2(messages.Informed[0].contains(Bank), qPrintable(messages.Informed[0]));
    QCOMPARE(folder.Read(Bank), bank);
}

void ResultsWindowTest::damagedResultsFile_data()
{
    QTest::addColumn<QByteArray>("results");
    QTest::newRow("negative count") << Count(-2);
    QTest::newRow("fewer records than the count") << Count(2) + QByteArray::fromHex("01000000 416e6e00 4c656500 6400 00000000 0000");
    QTest::newRow("text without its end") << Count(1) + QByteArray::fromHex("01000000 416e6e");
}

void ResultsWindowTest::damagedResultsFile()
{
    QFETCH(QByteArray, results);
    DataFolder folder;
    folder.Write(Bank, Count(2));
    folder.Write(Results, results);

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());

    QCOMPARE(messages.Informed.size(), 1);
    QVERIFY2(messages.Informed[0].contains(Results), qPrintable(messages.Informed[0]));
    QVERIFY(view.Entries().isEmpty());
    QVERIFY(view.WrongLines().isEmpty());
    QCOMPARE(view.Captions(), StartCaptions);

    // A deletion never touches the damaged file: it reads it again and says so again.
    view.Delete->click();
    QCOMPARE(messages.Asked.size(), 1);
    QCOMPARE(messages.Informed.size(), 2);
    QVERIFY(view.Entries().isEmpty());
    QCOMPARE(folder.Read(Results), results);
    QVERIFY(!folder.Exists(Temporary));
}

void ResultsWindowTest::answerNoChangesNothing()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    folder.Append(Three);
    const QByteArray bytes = folder.Read(Results);

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    view.Box->setCurrentIndex(1);
    const QStringList captions = view.Captions();
    const QStringList lines = view.WrongLines();

    messages.Answer = false;
    view.Delete->click();

    QCOMPARE(messages.Asked, QStringList{Confirmation});
    QCOMPARE(view.Entries(), Numbers(Three));
    QCOMPARE(view.Box->currentIndex(), 1);
    QCOMPARE(view.Captions(), captions);
    QCOMPARE(view.WrongLines(), lines);
    QCOMPARE(folder.Read(Results), bytes);
    QVERIFY(!folder.Exists(Temporary));
}

void ResultsWindowTest::deleteRecord_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<int>("selected");
    QTest::addColumn<Records>("remaining");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("first") << Count(3) << 0 << Records{Three[1], Three[2]} << QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 1"};
    QTest::newRow("middle") << Count(3) << 1 << Records{Three[0], Three[2]} << QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 0"};
    QTest::newRow("last selects the first") << Count(3) << 2 << Records{Three[0], Three[1]}
                                            << QStringList{"Q1 - 2", "Q2 - 0", "Q3 - 1"};
    QTest::newRow("no question bank") << QByteArray() << 0 << Records{Three[1], Three[2]} << QStringList{};
}

void ResultsWindowTest::deleteRecord()
{
    QFETCH(QByteArray, bank);
    QFETCH(int, selected);
    QFETCH(Records, remaining);
    QFETCH(QStringList, lines);
    DataFolder folder;
    if (!bank.isNull())
        folder.Write(Bank, bank);
    folder.Append(Three);

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    view.Box->setCurrentIndex(selected);
    view.Delete->click();

    QVERIFY2(messages.Informed.isEmpty(), qPrintable(messages.Informed.join('\n')));
    QCOMPARE(view.Entries(), Numbers(remaining));
    QCOMPARE(view.WrongLines(), lines);
    QCOMPARE(view.Box->currentIndex(), 0);
    QCOMPARE(view.Captions()[0], "Employee Number : " + Numbers(remaining)[0]);
    QVERIFY(folder.Load() == remaining);
    QVERIFY(!folder.Exists(Temporary));
}

void ResultsWindowTest::deleteOnlyRecord()
{
    DataFolder folder;
    folder.Write(Bank, Count(1));
    folder.Append({Record(123456, {0})});

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    const QStringList details = view.Captions();
    QCOMPARE(details[0], QStringLiteral("Employee Number : 123456"));

    view.Delete->click();
    QVERIFY(!folder.Exists(Results));
    QVERIFY(!folder.Exists(Temporary));
    QVERIFY(view.Entries().isEmpty());
    QVERIFY(view.WrongLines().isEmpty());
    QCOMPARE(view.Box->currentIndex(), -1);
    QCOMPARE(view.Captions(), details);

    // Another click still asks, and then finds nothing to do.
    view.Delete->click();
    QCOMPARE(messages.Asked.size(), 2);
    QVERIFY(messages.Informed.isEmpty());
    QVERIFY(view.Entries().isEmpty());
    QCOMPARE(view.Captions(), details);
    QVERIFY(!folder.Exists(Results));
}

void ResultsWindowTest::recordAppendedAfterOpeningAppearsLast()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    folder.Append({Three[0], Three[1]});

    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    folder.Append({Three[2]});
    QCOMPARE(view.Entries(), Numbers({Three[0], Three[1]}));

    view.Delete->click();
    QCOMPARE(view.Entries(), Numbers({Three[1], Three[2]}));
    QCOMPARE(view.WrongLines(), (QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 1"}));
    QVERIFY(folder.Load() == (Records{Three[1], Three[2]}));
}

void ResultsWindowTest::deleteWithNoEntryReadsFileAnew()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());

    folder.Append(Three);
    const QByteArray bytes = folder.Read(Results);
    view.Delete->click();

    QCOMPARE(messages.Asked, QStringList{Confirmation});
    QCOMPARE(folder.Read(Results), bytes);
    QCOMPARE(view.Entries(), Numbers(Three));
    QCOMPARE(view.WrongLines(), (QStringList{"Q1 - 2", "Q2 - 1", "Q3 - 1"}));
    QCOMPARE(view.Box->currentIndex(), 0);
    QCOMPARE(view.Captions()[0], QStringLiteral("Employee Number : 111111"));
}

void ResultsWindowTest::fileGoneBeforeDeletion()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    folder.Append(Three);
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    const QStringList details = view.Captions();

    folder.Remove(Results);
    view.Delete->click();

    QVERIFY(messages.Informed.isEmpty());
    QVERIFY(view.Entries().isEmpty());
    QVERIFY(view.WrongLines().isEmpty());
    QCOMPARE(view.Captions(), details);
    QVERIFY(!folder.Exists(Results));

    // What is recorded later shows up on the next click and is not removed by it.
    folder.Append({Three[2]});
    view.Delete->click();
    QCOMPARE(view.Entries(), Numbers({Three[2]}));
    QVERIFY(folder.Load() == Records{Three[2]});
}

void ResultsWindowTest::recordChangedByAnotherProgram()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    folder.Append(Three);
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    view.Box->setCurrentIndex(1);

    // Meanwhile another program removes the first record, so the one shown moves up.
    ExamData::ResultsFile::RemoveTestRecord(folder.NativePath(), 0, Three[0]);
    const QByteArray bytes = folder.Read(Results);
    view.Delete->click();

    QCOMPARE(messages.Informed.size(), 1);
    QVERIFY2(messages.Informed[0].contains(QStringLiteral("another program")), qPrintable(messages.Informed[0]));
    QCOMPARE(folder.Read(Results), bytes);
    QCOMPARE(view.Entries(), Numbers({Three[1], Three[2]}));
    QCOMPARE(view.WrongLines(), (QStringList{"Q1 - 1", "Q2 - 1", "Q3 - 1"}));
    QCOMPARE(view.Box->currentIndex(), 0);
    QCOMPARE(view.Captions()[0], QStringLiteral("Employee Number : 222222"));
}

void ResultsWindowTest::fileSystemErrorDuringRemoval()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    folder.Append(Three);
    const QByteArray bytes = folder.Read(Results);
    FakeMessages messages;
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    view.Box->setCurrentIndex(2);

    using ExamData::FileSteps::Step;
    ExamData::FileSteps::SetHook([](Step step, const std::string &) { return step == Step::Rename ? EIO : 0; });
    view.Delete->click();
    ExamData::FileSteps::SetHook({});

    QCOMPARE(messages.Informed.size(), 1);
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    QVERIFY2(messages.Informed[0].contains(reason), qPrintable(messages.Informed[0]));
    QCOMPARE(folder.Read(Results), bytes);
    QCOMPARE(view.Entries(), Numbers(Three));
    QCOMPARE(view.Box->currentIndex(), 0);
    QCOMPARE(view.WrongLines(), (QStringList{"Q1 - 2", "Q2 - 1", "Q3 - 1"}));
}

// Enter on the focused button does what Space does: it asks to delete the selected record.
void ResultsWindowTest::enterPressesDeleteRecord()
{
    DataFolder folder;
    folder.Write(Bank, Count(3));
    folder.Append(Three);

    FakeMessages messages(false);
    ResultsWindow window(folder.Path(), messages);
    const View view(window);
    QVERIFY(view.Complete());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view.Delete->setFocus();
    QTest::keyClick(view.Delete, Qt::Key_Return);
    QTest::keyClick(view.Delete, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(messages.Asked, QStringList({Confirmation, Confirmation}));
    QCOMPARE(view.Entries(), Numbers(Three));
}

QTEST_MAIN(ResultsWindowTest)
#include "ResultsWindowTest.moc"
