/*
 * Checks the file of test results: a little-endian 16-bit count, then records with an employee
 * number, three texts ended by a zero byte, a time in milliseconds and a counted list of wrong
 * positions. The tests put known bytes into a fresh folder, load, append or remove, and compare
 * the outcome and the whole file. A record does not store its own length, so it is found by
 * walking through those before it, and damage among the counted records stops appends and removals
 * too. The last two tests call functions in Detail on bytes in memory, to choose the announced
 * size and to count the reads.
 */
#include "ResultsFile.h"
#include "DataFileError.h"
#include "DataTestSupport.h"
#include "ReplaceFile.h"
#include "ResultsFormat.h"

#include <QDateTime>
#include <QTest>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

using namespace ExamData;
using namespace ExamData::ResultsFile;
using DataTest::hex;

namespace {

// The most memory the process has held so far.
long peakMemoryKilobytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    // Windows counts in bytes, while Linux gives ru_maxrss in kilobytes, hence the division.
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    // This peak never goes down while the process runs, so a test has to take it before and after
    // and look at the difference.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

// Employee 123456, Ann Lee, 3/4/2024, 754321 ms, positions 0 and 4 wrong.
const QByteArray AnnBytes = hex("40E20100"
                                "416E6E00"
                                "4C656500"
                                "332F342F3230323400"
                                "91820B00"
                                "0200"
                                "0000"
                                "0400");
// Employee 654321, Bo Kay, 3/5/2024, 60000 ms, nothing wrong: the record ends after wrongCount.
const QByteArray BoBytes = hex("F1FB0900"
                               "426F00"
                               "4B617900"
                               "332F352F3230323400"
                               "60EA0000"
                               "0000");
// Employee 7 with texts of bytes above 127, the five bytes the code page leaves undefined among them.
const QByteArray HighBytes = hex("07000000"
                                 "80818D8F909D00"
                                 "E9FF00"
                                 "9900"
                                 "05000000"
                                 "0100"
                                 "0200");

// The record that AnnBytes stores. Numbers have the low byte first, so 91820B00 is 0x000B8291,
// which is 754321.
TestRecord ann()
{
    return {123456, "Ann", "Lee", "3/4/2024", 754321, {0, 4}};
}

TestRecord bo()
{
    return {654321, "Bo", "Kay", "3/5/2024", 60000, {}};
}

TestRecord high()
{
    // Texts in memory are UTF-8, so one byte of the file becomes two or three here: 80 is the euro
    // sign in three bytes, E9 takes two, and an undefined byte such as 81 becomes the character of
    // the same number, U+0081, in two.
    return {7,  "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\xC3\xA9\xC3\xBF", "\xE2\x84\xA2", 5,
            {2}};
}

// The record with the high bytes stands in the middle, so a wrong length for it would shift Bo as
// well. Together these are 2 + 31 + 24 + 26 = 83 bytes.
const QByteArray ThreeRecords = hex("0300") + AnnBytes + HighBytes + BoBytes;

std::vector<TestRecord> allThree()
{
    return {ann(), high(), bo()};
}

} // namespace

// Qt Test pairs a test with its rows by name, so whoever renames a test has to rename its _data
// slot with it.
class ResultsFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void appendsAnnThenBo();
    void removesAnnBeforeBo();
    void loadsTotalTimeInMilliseconds();
    void absentFileIsReportedAndStaysAbsent();
    void countZeroIsAnEmptyList_data();
    void countZeroIsAnEmptyList();
    void trailingBytesAreIgnored();
    void removeKeepsTheOthersByteForByte_data();
    void removeKeepsTheOthersByteForByte();
    void longLeftoverTemporaryFileLeavesNoTrace();
    void removingTheOnlyRecordLeavesNoFile_data();
    void removingTheOnlyRecordLeavesNoFile();
    void fileMovedAsideByACutOffReplacementGetsItsNameBack_data();
    void fileMovedAsideByACutOffReplacementGetsItsNameBack();
    void recordMovedChangesNothing_data();
    void recordMovedChangesNothing();
    void appendWritesBehindTheLastCompleteRecord_data();
    void appendWritesBehindTheLastCompleteRecord();
    void fullFileRefusesAppend_data();
    void fullFileRefusesAppend();
    void tooManyWrongAnswersAreRefused();
    void everyByteValueSurvivesLoadAndAppend();
    void damagedFile_data();
    void damagedFile();
    void everyTruncationIsReported();
    void sparseFileCostsOnlyItsRecords();
    void fileLongerThanItsSizeSaidIsReadToItsEnd_data();
    void fileLongerThanItsSizeSaidIsReadToItsEnd();
    void longDamageTakesFewReads_data();
    void longDamageTakesFewReads();

private:
    std::unique_ptr<TestFolder> m_folder;
};

// Runs before each row as well as before each test, so a row may rewrite or delete the results
// file without an effect on the next.
void ResultsFileTest::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
}

void ResultsFileTest::appendsAnnThenBo()
{
    // The first append finds no file and has to create it, with a count of 1.
    appendTestRecord(m_folder->dataFolder(), ann());
    QCOMPARE(m_folder->read(FileName), hex("0100") + AnnBytes);
    // 2 bytes of count and 31 of record: 4 for the employee number, 4 + 4 + 9 for the texts with
    // their zero bytes, 4 for the time, 2 for the number of wrong answers and 2 for each of the
    // two positions.
    QCOMPARE(m_folder->read(FileName).size(), 33);

    appendTestRecord(m_folder->dataFolder(), bo());
    QCOMPARE(m_folder->read(FileName), hex("0200") + AnnBytes + BoBytes);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void ResultsFileTest::removesAnnBeforeBo()
{
    QVERIFY(m_folder->write(FileName, hex("0200") + AnnBytes + BoBytes));
    // A removal names the position and also the record that the caller expects there, and both
    // have to fit. The result carries the records that remain.
    const RemoveResult result = removeTestRecord(m_folder->dataFolder(), 0, ann());
    QCOMPARE(result.outcome, RemoveOutcome::Removed);
    QCOMPARE(result.records.records(), std::vector<TestRecord>{bo()});
    QCOMPARE(m_folder->read(FileName), hex("0100") + BoBytes);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void ResultsFileTest::loadsTotalTimeInMilliseconds()
{
    QVERIFY(m_folder->write(FileName, ThreeRecords));
    // The records come as a plain vector inside an optional, because a missing file and a file
    // without records are different answers.
    const std::optional<std::vector<TestRecord>> records =
        DataTest::decoded(loadTestRecords(m_folder->dataFolder()));
    QVERIFY(records.has_value());
    QCOMPARE(*records, allThree());
    QCOMPARE(records->front().totalTime, 754321);
}

void ResultsFileTest::absentFileIsReportedAndStaysAbsent()
{
    // A missing file gives std::nullopt here, while a missing question bank loads as an empty one.
    QCOMPARE(loadTestRecords(m_folder->dataFolder()), std::nullopt);
    const RemoveResult result = removeTestRecord(m_folder->dataFolder(), 0, ann());
    QCOMPARE(result.outcome, RemoveOutcome::FileAbsent);
    QVERIFY(result.records.empty());
    QVERIFY(m_folder->entries().isEmpty());
}

void ResultsFileTest::countZeroIsAnEmptyList_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("count 0") << hex("0000");
    // The nine bytes behind a zero count belong to no record and are passed over.
    QTest::newRow("count 0 and leftovers") << hex("0000") + AnnBytes.left(9);
    // What a first append leaves when it is cut short right after creating the file.
    QTest::newRow("no bytes at all") << QByteArray();
}

void ResultsFileTest::countZeroIsAnEmptyList()
{
    QFETCH(QByteArray, bytes);

    QVERIFY(m_folder->write(FileName, bytes));
    const std::optional<std::vector<TestRecord>> records =
        DataTest::decoded(loadTestRecords(m_folder->dataFolder()));
    QVERIFY(records.has_value());
    QVERIFY(records->empty());

    // The new record goes right behind the count, over whatever was there: Ann's 31 bytes cover
    // the nine leftover ones.
    appendTestRecord(m_folder->dataFolder(), ann());
    QCOMPARE(m_folder->read(FileName), hex("0100") + AnnBytes);
}

void ResultsFileTest::trailingBytesAreIgnored()
{
    // The count of 1 ends the list after Ann, so Bo's complete record further back is not found
    // either.
    QVERIFY(m_folder->write(FileName, hex("0100") + AnnBytes + hex("FFFF") + BoBytes));
    QCOMPARE(DataTest::decoded(loadTestRecords(m_folder->dataFolder())),
             std::optional(std::vector<TestRecord>{ann()}));
}

void ResultsFileTest::removeKeepsTheOthersByteForByte_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("first") << 0 << hex("0200") + HighBytes + BoBytes;
    QTest::newRow("middle, bytes above 127 removed") << 1 << hex("0200") + AnnBytes + BoBytes;
    QTest::newRow("last") << 2 << hex("0200") + AnnBytes + HighBytes;
}

void ResultsFileTest::removeKeepsTheOthersByteForByte()
{
    QFETCH(int, position);
    QFETCH(QByteArray, kept);

    QVERIFY(m_folder->write(FileName, ThreeRecords));
    std::vector<TestRecord> expected = allThree();
    // Copied before the erase, which moves the later records into its place.
    const TestRecord removed = expected[static_cast<std::size_t>(position)];
    expected.erase(expected.begin() + position);

    const RemoveResult result = removeTestRecord(m_folder->dataFolder(), position, removed);
    QCOMPARE(result.outcome, RemoveOutcome::Removed);
    QCOMPARE(result.records.records(), expected);
    // Comparing bytes and not only records shows that the others were carried over unchanged, the
    // undefined bytes of the middle record included.
    QCOMPARE(m_folder->read(FileName), kept);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void ResultsFileTest::longLeftoverTemporaryFileLeavesNoTrace()
{
    QVERIFY(m_folder->write(FileName, ThreeRecords));
    // Longer than the 57 bytes of the new file, so writing over it without shortening it would
    // leave 0x7E bytes at the end.
    QVERIFY(m_folder->write(TemporaryFileName, QByteArray(1000, '\x7E')));

    QCOMPARE(removeTestRecord(m_folder->dataFolder(), 2, bo()).outcome, RemoveOutcome::Removed);
    QCOMPARE(m_folder->read(FileName), hex("0200") + AnnBytes + HighBytes);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void ResultsFileTest::removingTheOnlyRecordLeavesNoFile_data()
{
    QTest::addColumn<bool>("leftover");

    QTest::newRow("no temporary file") << false;
    QTest::newRow("leftover temporary file") << true;
}

// When the last record goes, the file is deleted and not kept with a count of 0. A leftover
// temporary file has to go with it.
void ResultsFileTest::removingTheOnlyRecordLeavesNoFile()
{
    QFETCH(bool, leftover);

    QVERIFY(m_folder->write(FileName, hex("0100") + AnnBytes));
    // The leftover is a readable file with Bo in it, which must not turn up as the result.
    if (leftover)
        QVERIFY(m_folder->write(TemporaryFileName, hex("0100") + BoBytes));

    const RemoveResult result = removeTestRecord(m_folder->dataFolder(), 0, ann());
    QCOMPARE(result.outcome, RemoveOutcome::Removed);
    QVERIFY(result.records.empty());
    QVERIFY(m_folder->entries().isEmpty());
    QCOMPARE(loadTestRecords(m_folder->dataFolder()), std::nullopt);
}

// A replacement on a shared folder that loses its server between moving the old file aside and
// renaming the new one leaves no file at the name; the old one, still whole, gets it back.
void ResultsFileTest::fileMovedAsideByACutOffReplacementGetsItsNameBack_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QByteArray>("expected");

    // The older name sorts behind the newer one, so taking the last name in order would restore
    // the wrong file.
    const QString older = QString(FileName) + ".gone.pc-b.17.1";
    const QString newer = QString(FileName) + ".gone.pc-a.42.3";
    QTest::newRow("one moved aside") << QStringList{newer} << true << ThreeRecords;
    QTest::newRow("the newest of two") << QStringList{older, newer} << true << ThreeRecords;
    // A results file has appeared at the name since. It stays, and the one moved aside is not put
    // over it.
    QTest::newRow("the name taken meanwhile")
        << QStringList{newer, FileName} << false << hex("0100") + BoBytes;
    QTest::newRow("nothing moved aside") << QStringList{} << false << QByteArray();
}

void ResultsFileTest::fileMovedAsideByACutOffReplacementGetsItsNameBack()
{
    QFETCH(QStringList, present);
    QFETCH(bool, restored);
    QFETCH(QByteArray, expected);

    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &name : present) {
        const bool aside = name != FileName;
        // Each file has contents of its own, so the bytes found at the end tell which one was
        // restored: three records for the newer, Ann alone for the older, Bo alone for the file at
        // the real name.
        QVERIFY(m_folder->write(name, aside ? (name.contains("pc-a") ? ThreeRecords : hex("0100") + AnnBytes)
                                            : hex("0100") + BoBytes));
        if (name.contains("pc-b")) {
            // The age is set through the modification time, which QFile can change only while the
            // file is open.
            QFile older(m_folder->filePath(name));
            QVERIFY(older.open(QIODevice::ReadWrite));
            QVERIFY(older.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
    }
    // A temporary file is there in each row and must not be taken for the old results, not even
    // when nothing was moved aside.
    QVERIFY(m_folder->write(TemporaryFileName, hex("0100") + HighBytes));

    QCOMPARE(Detail::restoreMovedAside(m_folder->nativePath(), m_folder->nativeFilePath(FileName)), restored);
    QCOMPARE(m_folder->read(FileName), expected);
}

void ResultsFileTest::recordMovedChangesNothing_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<TestRecord>("expected");

    // These three differ from the record at position 1 in one field each, so a comparison that
    // left out such a field would remove a record the caller did not mean.
    TestRecord otherName = high();
    otherName.lastName = "Lee";
    TestRecord otherTime = high();
    otherTime.totalTime = 6;
    TestRecord otherWrong = high();
    // Starts with the same position 2 and goes on, so comparing the first entry alone would not
    // tell the lists apart.
    otherWrong.wrongQuestions = {2, 3};

    // The positions -1 and 3 lie just outside 0 to 2. Both rows use records that are in the file,
    // so only the position is wrong.
    QTest::newRow("negative position") << -1 << ann();
    QTest::newRow("position past the end") << 3 << bo();
    QTest::newRow("another record at the position") << 1 << ann();
    QTest::newRow("other name") << 1 << otherName;
    QTest::newRow("other time") << 1 << otherTime;
    QTest::newRow("other wrong answers") << 1 << otherWrong;
}

void ResultsFileTest::recordMovedChangesNothing()
{
    QFETCH(int, position);
    QFETCH(TestRecord, expected);

    QVERIFY(m_folder->write(FileName, ThreeRecords));
    const RemoveResult result = removeTestRecord(m_folder->dataFolder(), position, expected);
    // A mismatch is an ordinary outcome and not an exception. The result brings the records as the
    // file holds them now.
    QCOMPARE(result.outcome, RemoveOutcome::RecordMoved);
    QCOMPARE(result.records.records(), allThree());
    QCOMPARE(m_folder->read(FileName), ThreeRecords);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void ResultsFileTest::appendWritesBehindTheLastCompleteRecord_data()
{
    QTest::addColumn<QByteArray>("leftovers");

    QTest::newRow("part of a record") << BoBytes.left(11);
    // These 60 bytes reach 34 beyond the end of Bo's 26, so the append has to shorten the file as
    // well as write over it.
    QTest::newRow("longer than the new record") << QByteArray(60, '\xAB');
    // This record is complete, but the count says 1, so it is not part of the list and gives up
    // its place.
    QTest::newRow("a whole record without its count") << HighBytes;
}

void ResultsFileTest::appendWritesBehindTheLastCompleteRecord()
{
    QFETCH(QByteArray, leftovers);

    QVERIFY(m_folder->write(FileName, hex("0100") + AnnBytes + leftovers));
    appendTestRecord(m_folder->dataFolder(), bo());
    QCOMPARE(m_folder->read(FileName), hex("0200") + AnnBytes + BoBytes);
}

// A full file is told before an exam starts, by the check, and refused by the append itself.
void ResultsFileTest::fullFileRefusesAppend_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("refused");

    // The count is a signed 16-bit number and ends at 32767, so 32766 records leave room for
    // exactly one more.
    QTest::newRow("one short of full") << MaxTestRecordCount - 1 << false;
    QTest::newRow("full") << MaxTestRecordCount << true;
}

void ResultsFileTest::fullFileRefusesAppend()
{
    QFETCH(int, records);
    QFETCH(bool, refused);

    // A record of zeros is employee 0 with empty texts, time 0 and no wrong answers: 13 bytes.
    QByteArray bytes(2 + 13 * records, '\0');
    // The low byte comes first: 32766 is 0x7FFE and is stored as FE 7F.
    bytes[0] = static_cast<char>(records & 0xFF);
    bytes[1] = static_cast<char>(records >> 8);
    QVERIFY(m_folder->write(FileName, bytes));

    // The check before an exam says what the append would find.
    if (refused)
        QVERIFY_THROWS_EXCEPTION(ResultsFileFullError, checkMayAppend(m_folder->dataFolder()));
    else
        checkMayAppend(m_folder->dataFolder());
    // The check only looks; the file must be the same whether it passes or throws.
    QCOMPARE(m_folder->read(FileName), bytes);

    if (refused) {
        QVERIFY_THROWS_EXCEPTION(ResultsFileFullError, appendTestRecord(m_folder->dataFolder(), bo()));
        QCOMPARE(m_folder->read(FileName), bytes);
    } else {
        appendTestRecord(m_folder->dataFolder(), bo());
        // The last free place is used, and the count becomes FF7F, which is 32767.
        QCOMPARE(m_folder->read(FileName), hex("FF7F") + bytes.mid(2) + BoBytes);
    }
}

void ResultsFileTest::tooManyWrongAnswersAreRefused()
{
    TestRecord record = bo();
    // One more than a signed 16-bit count can hold. The refusal has to come before the file is
    // created, as the empty folder below shows.
    record.wrongQuestions.assign(32768, 1);
    QVERIFY_THROWS_EXCEPTION(DataFileError, appendTestRecord(m_folder->dataFolder(), record));
    QVERIFY(m_folder->entries().isEmpty());
}

void ResultsFileTest::everyByteValueSurvivesLoadAndAppend()
{
    const QByteArray all = QByteArray::fromStdString(DataTest::allNonZeroBytes());
    // A zero byte ends a text, so it cannot be part of one, unlike in the question bank. The first
    // 127 bytes make the first name, the rest the last name, and all of them together the date.
    const QByteArray fixture = hex("0100") + hex("01000000") + all.left(127) + '\0' + all.mid(127) + '\0'
                               + all + '\0'
                               + hex("00000000"
                                     "0000");
    QVERIFY(m_folder->write(FileName, fixture));
    const std::optional<std::vector<TestRecord>> records =
        DataTest::decoded(loadTestRecords(m_folder->dataFolder()));
    QVERIFY(records.has_value());
    QCOMPARE(records->size(), 1u);

    TestFolder copy;
    QVERIFY(copy.isValid());
    // Goes into a second folder, so the bytes must be made from the decoded record and cannot be
    // left over from the file it was loaded from.
    appendTestRecord(copy.dataFolder(), records->front());
    QCOMPARE(copy.read(FileName), fixture);
}

void ResultsFileTest::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<QByteArray>("problem");

    // One byte is too little for the count. A file of no bytes is a different case and loads as an
    // empty list.
    QTest::newRow("one byte") << hex("01") << quint64{0} << QByteArray("too short");
    QTest::newRow("negative count") << hex("FFFF") + AnnBytes << quint64{0} << QByteArray("negative");
    QTest::newRow("count without records")
        << hex("0100") << quint64{2} << QByteArray("ends after 0 of the 1");
    // Two whole records end at 2 + 31 + 26 = 59, where the third should begin.
    QTest::newRow("huge count") << hex("FF7F") + AnnBytes + BoBytes << quint64{59}
                                << QByteArray("ends after 2 of the 32767");
    QTest::newRow("employee number cut") << hex("0100"
                                                "40E2")
                                         << quint64{2} << QByteArray("ends inside record 1");
    // The first name starts at byte 6, behind the count and the employee number. That start is
    // reported, not the end of the file where the zero byte was missed.
    QTest::newRow("text without zero byte") << hex("0100"
                                                   "40E20100"
                                                   "416E6E")
                                            << quint64{6} << QByteArray("no terminating zero byte");
    // Bo's record starts at byte 33 and his number of wrong answers 24 bytes further on, at 57.
    QTest::newRow("negative wrong count") << hex("0200") + AnnBytes + BoBytes.left(24) + hex("FFFF")
                                          << quint64{57} << QByteArray("negative number of wrong answers");
    // Three positions are announced and two follow. The offset is that of the announcement, 2 + 25
    // = 27.
    QTest::newRow("wrong answers past the end") << hex("0100") + AnnBytes.left(25)
                                                       + hex("0300"
                                                             "0000"
                                                             "0400")
                                                << quint64{27} << QByteArray("run past the end");
}

void ResultsFileTest::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, offset);
    QFETCH(QByteArray, problem);

    QVERIFY(m_folder->write(FileName, bytes));
    try {
        loadTestRecords(m_folder->dataFolder());
        QFAIL("damaged results loaded");
    } catch (const DamagedFileError &error) {
        QCOMPARE(error.offset(), offset);
        const QByteArray message(error.what());
        QVERIFY2(message.startsWith(QByteArray::fromStdString(
                     m_folder->nativeFilePath(FileName) + " is damaged at byte " + std::to_string(offset))),
                 message.constData());
        QVERIFY2(message.contains(problem), message.constData());
    }

    // Appending and removing must refuse as well: without a complete walk they cannot know where
    // the last record ends or which bytes to keep.
    QVERIFY_THROWS_EXCEPTION(DamagedFileError, appendTestRecord(m_folder->dataFolder(), bo()));
    QVERIFY_THROWS_EXCEPTION(DamagedFileError, removeTestRecord(m_folder->dataFolder(), 0, ann()));
    QCOMPARE(m_folder->read(FileName), bytes);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void ResultsFileTest::everyTruncationIsReported()
{
    // Starts at 1 because a file of 0 bytes is an empty list, and ends at 82, one byte short of
    // the whole file. A cut between two records is damage too, since the count promises more.
    for (qsizetype cut = 1; cut < ThreeRecords.size(); ++cut) {
        const QByteArray bytes = ThreeRecords.left(cut);
        QVERIFY(m_folder->write(FileName, bytes));
        try {
            loadTestRecords(m_folder->dataFolder());
            QFAIL(qPrintable(QString("results cut at %1 bytes loaded").arg(cut)));
        } catch (const DamagedFileError &error) {
            QVERIFY2(error.offset() <= static_cast<quint64>(cut), qPrintable(QString("cut at %1").arg(cut)));
        }
        QVERIFY_THROWS_EXCEPTION(DamagedFileError, appendTestRecord(m_folder->dataFolder(), bo()));
        QCOMPARE(m_folder->read(FileName), bytes);
    }
}

// A file far longer than its records (here a hole of 2 GiB behind three of them) is read only
// as far as the records go, by every operation.
void ResultsFileTest::sparseFileCostsOnlyItsRecords()
{
    constexpr qint64 sparseSize = qint64(2) << 30;
    QVERIFY(m_folder->write(FileName, ThreeRecords));
    QVERIFY(QFile::resize(m_folder->filePath(FileName), sparseSize));
    // Taken once the file is made and before the first read, so that the difference at the end
    // covers the three operations.
    const long before = peakMemoryKilobytes();

    QCOMPARE(DataTest::decoded(loadTestRecords(m_folder->dataFolder())), std::optional(allThree()));
    const RemoveResult result = removeTestRecord(m_folder->dataFolder(), 1, high());
    QCOMPARE(result.outcome, RemoveOutcome::Removed);
    QCOMPARE(m_folder->read(FileName), hex("0200") + AnnBytes + BoBytes);

    // The removal has written a file of 59 bytes without the hole, so the hole is made again for
    // the append.
    QVERIFY(QFile::resize(m_folder->filePath(FileName), sparseSize));
    appendTestRecord(m_folder->dataFolder(), ann());
    // The append has to cut off the hole; otherwise this read alone would bring in 2 GiB.
    QCOMPARE(m_folder->read(FileName), hex("0300") + AnnBytes + BoBytes + AnnBytes);

    // Both figures are in kilobytes, so the limit is 64 MiB.
    QVERIFY2(peakMemoryKilobytes() - before < 64 * 1024,
             "reading the records took memory for the whole file");
}

// The buffer is made at the size the file had when it was opened; records appended since, or a
// file longer than that size for any reason, are still read, and damage behind that size is
// still found.
void ResultsFileTest::fileLongerThanItsSizeSaidIsReadToItsEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("expectedSize");
    QTest::addColumn<bool>("damaged");

    // The file has 83 bytes; the announced sizes in the rows that must load are 0, 2, 82, 83 and
    // 183.
    QTest::newRow("said empty") << ThreeRecords << quint64(0) << false;
    QTest::newRow("said the count alone") << ThreeRecords << quint64(2) << false;
    QTest::newRow("said one byte short") << ThreeRecords << quint64(ThreeRecords.size() - 1) << false;
    QTest::newRow("said its size") << ThreeRecords << quint64(ThreeRecords.size()) << false;
    QTest::newRow("said longer") << ThreeRecords << quint64(ThreeRecords.size() + 100) << false;
    // Here 82 bytes are present and 10 were announced, so the missing byte lies far behind the
    // announced size.
    QTest::newRow("cut, said shorter") << ThreeRecords.left(ThreeRecords.size() - 1) << quint64(10) << true;
}

void ResultsFileTest::fileLongerThanItsSizeSaidIsReadToItsEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, expectedSize);
    QFETCH(bool, damaged);

    // A view and not a copy, so bytes has to live as long as it is used.
    const std::string_view file(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The bytes come through the reader passed in, so no file has to exist at this path.
    const std::string path = "teststaken.dat";
    if (damaged) {
        QVERIFY_THROWS_EXCEPTION(DamagedFileError,
                                 Detail::loadResults(Detail::readFrom(file), expectedSize, path));
        return;
    }
    const TestRecordList records = Detail::loadResults(Detail::readFrom(file), expectedSize, path);
    QCOMPARE(records.records(), allThree());
    // With a size announced 100 bytes too large, the spare room must not show up as part of the
    // file.
    QCOMPARE(records.fileBytes(), file);
}

// A record that runs on for megabytes (here a text without its zero byte, as in a file that is
// not a results file at all) is looked at again each time the bytes read for it double, not at
// every block: 8 MiB take a handful of reads, where a read per block would take 32 and look at
// the record's bytes 32 times over.
void ResultsFileTest::longDamageTakesFewReads_data()
{
    QTest::addColumn<bool>("load");
    QTest::newRow("load") << true;
    QTest::newRow("append's walk") << false;
}

void ResultsFileTest::longDamageTakesFewReads()
{
    QFETCH(bool, load);
    // The count and the employee number are valid and the text starts at byte 6, so the search for
    // its zero byte runs through all 8 MiB.
    const std::string file = hex("0100"
                                 "40E20100")
                                 .toStdString()
                             + std::string(std::size_t(8) << 20, 'A');
    int reads = 0;
    // Hands each request on to the reader over the string and counts it.
    const Detail::ReadBytes counted = [&](std::uint64_t offset, char *into, std::size_t count) {
        ++reads;
        return Detail::readFrom(file)(offset, into, count);
    };
    const std::string path = "teststaken.dat";
    // Loading and the walk are separate functions, so each is held to the limit.
    if (load)
        QVERIFY_THROWS_EXCEPTION(DamagedFileError, Detail::loadResults(counted, file.size(), path));
    else
        QVERIFY_THROWS_EXCEPTION(DamagedFileError, Detail::scanResults(counted, path));
    // One read per block would make 32 for 8 MiB, so a block is 256 KiB, and five doublings take
    // that to 8 MiB. Twelve leaves room for a few reads more but not for one per block.
    QVERIFY2(reads <= 12, qPrintable(QString("%1 reads").arg(reads)));
}

// Gives this class a main function of its own that starts without a GUI.
QTEST_GUILESS_MAIN(ResultsFileTest)
#include "ResultsFileTest.moc"
