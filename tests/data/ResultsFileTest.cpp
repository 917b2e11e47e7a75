#include "DataFileError.h"
#include "DataTestSupport.h"
#include "ResultsFile.h"

#include <QTest>

#include <sys/resource.h>

using namespace ExamData;
using namespace ExamData::ResultsFile;
using DataTest::Hex;

namespace {

// The most memory the process has held so far.
long PeakMemoryKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Employee 123456, Ann Lee, 3/4/2024, 754321 ms, positions 0 and 4 wrong.
const QByteArray AnnBytes = Hex("40E20100" "416E6E00" "4C656500" "332F342F3230323400" "91820B00" "0200" "0000" "0400");
// Employee 654321, Bo Kay, 3/5/2024, 60000 ms, nothing wrong: the record ends after WrongCount.
const QByteArray BoBytes = Hex("F1FB0900" "426F00" "4B617900" "332F352F3230323400" "60EA0000" "0000");
// Employee 7 with texts of bytes above 127, the five bytes the code page leaves undefined among them.
const QByteArray HighBytes = Hex("07000000" "80818D8F909D00" "E9FF00" "9900" "05000000" "0100" "0200");

TestRecord Ann()
{
    return {123456, "Ann", "Lee", "3/4/2024", 754321, {0, 4}};
}

TestRecord Bo()
{
    return {654321, "Bo", "Kay", "3/5/2024", 60000, {}};
}

TestRecord High()
{
    return {7, "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\xC3\xA9\xC3\xBF", "\xE2\x84\xA2", 5, {2}};
}

const QByteArray ThreeRecords = Hex("0300") + AnnBytes + HighBytes + BoBytes;

std::vector<TestRecord> AllThree()
{
    return {Ann(), High(), Bo()};
}

} // namespace

class ResultsFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void appendsTheWorkedExample();
    void removesTheWorkedExample();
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

private:
    std::unique_ptr<DataTest::Folder> folder;
};

void ResultsFileTest::init()
{
    folder = std::make_unique<DataTest::Folder>();
    QVERIFY(folder->IsValid());
}

void ResultsFileTest::appendsTheWorkedExample()
{
    AppendTestRecord(folder->Path(), Ann());
    QCOMPARE(folder->Read(FileName), Hex("0100") + AnnBytes);
    QCOMPARE(folder->Read(FileName).size(), 33);

    AppendTestRecord(folder->Path(), Bo());
    QCOMPARE(folder->Read(FileName), Hex("0200") + AnnBytes + BoBytes);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void ResultsFileTest::removesTheWorkedExample()
{
    QVERIFY(folder->Write(FileName, Hex("0200") + AnnBytes + BoBytes));
    const RemoveResult result = RemoveTestRecord(folder->Path(), 0, Ann());
    QCOMPARE(result.Outcome, RemoveOutcome::Removed);
    QCOMPARE(result.Records.Records(), std::vector<TestRecord>{Bo()});
    QCOMPARE(folder->Read(FileName), Hex("0100") + BoBytes);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void ResultsFileTest::loadsTotalTimeInMilliseconds()
{
    QVERIFY(folder->Write(FileName, ThreeRecords));
    const std::optional<std::vector<TestRecord>> records = DataTest::Decoded(LoadTestRecords(folder->Path()));
    QVERIFY(records.has_value());
    QCOMPARE(*records, AllThree());
    QCOMPARE(records->front().TotalTime, 754321);
}

void ResultsFileTest::absentFileIsReportedAndStaysAbsent()
{
    QCOMPARE(LoadTestRecords(folder->Path()), std::nullopt);
    const RemoveResult result = RemoveTestRecord(folder->Path(), 0, Ann());
    QCOMPARE(result.Outcome, RemoveOutcome::FileAbsent);
    QVERIFY(result.Records.Empty());
    QVERIFY(folder->Entries().isEmpty());
}

void ResultsFileTest::countZeroIsAnEmptyList_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("count 0") << Hex("0000");
    QTest::newRow("count 0 and leftovers") << Hex("0000") + AnnBytes.left(9);
    // What a first append leaves when it is cut short right after creating the file.
    QTest::newRow("no bytes at all") << QByteArray();
}

void ResultsFileTest::countZeroIsAnEmptyList()
{
    QFETCH(QByteArray, bytes);

    QVERIFY(folder->Write(FileName, bytes));
    const std::optional<std::vector<TestRecord>> records = DataTest::Decoded(LoadTestRecords(folder->Path()));
    QVERIFY(records.has_value());
    QVERIFY(records->empty());

    AppendTestRecord(folder->Path(), Ann());
    QCOMPARE(folder->Read(FileName), Hex("0100") + AnnBytes);
}

void ResultsFileTest::trailingBytesAreIgnored()
{
    QVERIFY(folder->Write(FileName, Hex("0100") + AnnBytes + Hex("FFFF") + BoBytes));
    QCOMPARE(DataTest::Decoded(LoadTestRecords(folder->Path())), std::optional(std::vector<TestRecord>{Ann()}));
}

void ResultsFileTest::removeKeepsTheOthersByteForByte_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("first") << 0 << Hex("0200") + HighBytes + BoBytes;
    QTest::newRow("middle, bytes above 127 removed") << 1 << Hex("0200") + AnnBytes + BoBytes;
    QTest::newRow("last") << 2 << Hex("0200") + AnnBytes + HighBytes;
}

void ResultsFileTest::removeKeepsTheOthersByteForByte()
{
    QFETCH(int, position);
    QFETCH(QByteArray, kept);

    QVERIFY(folder->Write(FileName, ThreeRecords));
    std::vector<TestRecord> expected = AllThree();
    const TestRecord removed = expected[static_cast<std::size_t>(position)];
    expected.erase(expected.begin() + position);

    const RemoveResult result = RemoveTestRecord(folder->Path(), position, removed);
    QCOMPARE(result.Outcome, RemoveOutcome::Removed);
    QCOMPARE(result.Records.Records(), expected);
    QCOMPARE(folder->Read(FileName), kept);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void ResultsFileTest::longLeftoverTemporaryFileLeavesNoTrace()
{
    QVERIFY(folder->Write(FileName, ThreeRecords));
    QVERIFY(folder->Write(TemporaryFileName, QByteArray(1000, '\x7E')));

    QCOMPARE(RemoveTestRecord(folder->Path(), 2, Bo()).Outcome, RemoveOutcome::Removed);
    QCOMPARE(folder->Read(FileName), Hex("0200") + AnnBytes + HighBytes);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void ResultsFileTest::removingTheOnlyRecordLeavesNoFile_data()
{
    QTest::addColumn<bool>("leftover");

    QTest::newRow("no temporary file") << false;
    QTest::newRow("leftover temporary file") << true;
}

void ResultsFileTest::removingTheOnlyRecordLeavesNoFile()
{
    QFETCH(bool, leftover);

    QVERIFY(folder->Write(FileName, Hex("0100") + AnnBytes));
    if (leftover)
        QVERIFY(folder->Write(TemporaryFileName, Hex("0100") + BoBytes));

    const RemoveResult result = RemoveTestRecord(folder->Path(), 0, Ann());
    QCOMPARE(result.Outcome, RemoveOutcome::Removed);
    QVERIFY(result.Records.Empty());
    QVERIFY(folder->Entries().isEmpty());
    QCOMPARE(LoadTestRecords(folder->Path()), std::nullopt);
}

void ResultsFileTest::recordMovedChangesNothing_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<TestRecord>("expected");

    TestRecord otherName = High();
    otherName.LastName = "Lee";
    TestRecord otherTime = High();
    otherTime.TotalTime = 6;
    TestRecord otherWrong = High();
    otherWrong.WrongQuestions = {2, 3};

    QTest::newRow("negative position") << -1 << Ann();
    QTest::newRow("position past the end") << 3 << Bo();
    QTest::newRow("another record at the position") << 1 << Ann();
    QTest::newRow("other name") << 1 << otherName;
    QTest::newRow("other time") << 1 << otherTime;
    QTest::newRow("other wrong answers") << 1 << otherWrong;
}

void ResultsFileTest::recordMovedChangesNothing()
{
    QFETCH(int, position);
    QFETCH(TestRecord, expected);

    QVERIFY(folder->Write(FileName, ThreeRecords));
    const RemoveResult result = RemoveTestRecord(folder->Path(), position, expected);
    QCOMPARE(result.Outcome, RemoveOutcome::RecordMoved);
    QCOMPARE(result.Records.Records(), AllThree());
    QCOMPARE(folder->Read(FileName), ThreeRecords);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void ResultsFileTest::appendWritesBehindTheLastCompleteRecord_data()
{
    QTest::addColumn<QByteArray>("leftovers");

    QTest::newRow("part of a record") << BoBytes.left(11);
    QTest::newRow("longer than the new record") << QByteArray(60, '\xAB');
    QTest::newRow("a whole record without its count") << HighBytes;
}

void ResultsFileTest::appendWritesBehindTheLastCompleteRecord()
{
    QFETCH(QByteArray, leftovers);

    QVERIFY(folder->Write(FileName, Hex("0100") + AnnBytes + leftovers));
    AppendTestRecord(folder->Path(), Bo());
    QCOMPARE(folder->Read(FileName), Hex("0200") + AnnBytes + BoBytes);
}

void ResultsFileTest::fullFileRefusesAppend_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("refused");

    QTest::newRow("one short of full") << MaxTestRecordCount - 1 << false;
    QTest::newRow("full") << MaxTestRecordCount << true;
}

void ResultsFileTest::fullFileRefusesAppend()
{
    QFETCH(int, records);
    QFETCH(bool, refused);

    // A record of zeros is employee 0 with empty texts, time 0 and no wrong answers: 13 bytes.
    QByteArray bytes(2 + 13 * records, '\0');
    bytes[0] = static_cast<char>(records & 0xFF);
    bytes[1] = static_cast<char>(records >> 8);
    QVERIFY(folder->Write(FileName, bytes));

    if (refused) {
        QVERIFY_THROWS_EXCEPTION(ResultsFileFullError, AppendTestRecord(folder->Path(), Bo()));
        QCOMPARE(folder->Read(FileName), bytes);
    } else {
        AppendTestRecord(folder->Path(), Bo());
        QCOMPARE(folder->Read(FileName), Hex("FF7F") + bytes.mid(2) + BoBytes);
    }
}

void ResultsFileTest::tooManyWrongAnswersAreRefused()
{
    TestRecord record = Bo();
    record.WrongQuestions.assign(32768, 1);
    QVERIFY_THROWS_EXCEPTION(DataFileError, AppendTestRecord(folder->Path(), record));
    QVERIFY(folder->Entries().isEmpty());
}

void ResultsFileTest::everyByteValueSurvivesLoadAndAppend()
{
    const QByteArray all = QByteArray::fromStdString(DataTest::AllNonZeroBytes());
    const QByteArray fixture = Hex("0100") + Hex("01000000") + all.left(127) + '\0' + all.mid(127) + '\0' + all
                               + '\0' + Hex("00000000" "0000");
    QVERIFY(folder->Write(FileName, fixture));
    const std::optional<std::vector<TestRecord>> records = DataTest::Decoded(LoadTestRecords(folder->Path()));
    QVERIFY(records.has_value());
    QCOMPARE(records->size(), 1u);

    DataTest::Folder copy;
    QVERIFY(copy.IsValid());
    AppendTestRecord(copy.Path(), records->front());
    QCOMPARE(copy.Read(FileName), fixture);
}

void ResultsFileTest::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<QByteArray>("problem");

    QTest::newRow("one byte") << Hex("01") << quint64{0} << QByteArray("too short");
    QTest::newRow("negative count") << Hex("FFFF") + AnnBytes << quint64{0} << QByteArray("negative");
    QTest::newRow("count without records") << Hex("0100") << quint64{2} << QByteArray("ends after 0 of the 1");
    QTest::newRow("huge count") << Hex("FF7F") + AnnBytes + BoBytes << quint64{59}
                                << QByteArray("ends after 2 of the 32767");
    QTest::newRow("employee number cut") << Hex("0100" "40E2") << quint64{2} << QByteArray("ends inside record 1");
    QTest::newRow("text without zero byte") << Hex("0100" "40E20100" "416E6E") << quint64{6}
                                            << QByteArray("no terminating zero byte");
    QTest::newRow("negative wrong count") << Hex("0200") + AnnBytes + BoBytes.left(24) + Hex("FFFF") << quint64{57}
                                          << QByteArray("negative number of wrong answers");
    QTest::newRow("wrong answers past the end") << Hex("0100") + AnnBytes.left(25) + Hex("0300" "0000" "0400")
                                                << quint64{27} << QByteArray("run past the end");
}

void ResultsFileTest::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, offset);
    QFETCH(QByteArray, problem);

    QVERIFY(folder->Write(FileName, bytes));
    try {
        LoadTestRecords(folder->Path());
        QFAIL("damaged results loaded");
    } catch (const DamagedFileError &error) {
        QCOMPARE(error.Offset(), offset);
        const QByteArray message(error.what());
        QVERIFY2(message.startsWith(QByteArray::fromStdString(folder->File(FileName).toStdString()
                                                              + " is damaged at byte " + std::to_string(offset))),
                 message.constData());
        QVERIFY2(message.contains(problem), message.constData());
    }

    QVERIFY_THROWS_EXCEPTION(DamagedFileError, AppendTestRecord(folder->Path(), Bo()));
    QVERIFY_THROWS_EXCEPTION(DamagedFileError, RemoveTestRecord(folder->Path(), 0, Ann()));
    QCOMPARE(folder->Read(FileName), bytes);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void ResultsFileTest::everyTruncationIsReported()
{
    for (qsizetype cut = 1; cut < ThreeRecords.size(); ++cut) {
        const QByteArray bytes = ThreeRecords.left(cut);
        QVERIFY(folder->Write(FileName, bytes));
        try {
            LoadTestRecords(folder->Path());
            QFAIL(qPrintable(QString("results cut at %1 bytes loaded").arg(cut)));
        } catch (const DamagedFileError &error) {
            QVERIFY2(error.Offset() <= static_cast<quint64>(cut), qPrintable(QString("cut at %1").arg(cut)));
        }
        QVERIFY_THROWS_EXCEPTION(DamagedFileError, AppendTestRecord(folder->Path(), Bo()));
        QCOMPARE(folder->Read(FileName), bytes);
    }
}

// A file far longer than its records (here a hole of 2 GiB behind three of them) is read only
// as far as the records go, by every operation.
void ResultsFileTest::sparseFileCostsOnlyItsRecords()
{
    constexpr qint64 SparseSize = qint64(2) << 30;
    QVERIFY(folder->Write(FileName, ThreeRecords));
    QVERIFY(QFile::resize(folder->File(FileName), SparseSize));
    const long before = PeakMemoryKilobytes();

    QCOMPARE(DataTest::Decoded(LoadTestRecords(folder->Path())), std::optional(AllThree()));
    const RemoveResult result = RemoveTestRecord(folder->Path(), 1, High());
    QCOMPARE(result.Outcome, RemoveOutcome::Removed);
    QCOMPARE(folder->Read(FileName), Hex("0200") + AnnBytes + BoBytes);

    QVERIFY(QFile::resize(folder->File(FileName), SparseSize));
    AppendTestRecord(folder->Path(), Ann());
    QCOMPARE(folder->Read(FileName), Hex("0300") + AnnBytes + BoBytes + AnnBytes);

    QVERIFY2(PeakMemoryKilobytes() - before < 64 * 1024, "reading the records took memory for the whole file");
}

QTEST_GUILESS_MAIN(ResultsFileTest)
#include "ResultsFileTest.moc"
