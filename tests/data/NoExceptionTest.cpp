// Well-formed data files are read without a single exception, however their records and
// questions lie across the blocks the files are read in: exceptions are for damage and failures.
// ThrowCounter counts every exception the process throws.

#include "DataFileError.h"
#include "DataTestSupport.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFormat.h"
#include "ThrowCounter.h"

#include "Bytes.h"

#include <QTest>

#include <functional>

using namespace ExamData;

namespace {

// The blocks in which the loaders read a file that they do not map.
constexpr std::size_t ReadBlock = 256 * 1024;
constexpr int FixtureCount = 1200;

// Records of about a kilobyte, each a few bytes longer or shorter than the one before, so that
// the file takes well over a megabyte and several records lie across the edges of its blocks.
std::vector<TestRecord> longRecords()
{
    std::vector<TestRecord> records;
    for (int number = 0; number < FixtureCount; ++number) {
        TestRecord record{
            100000 + number, "First" + std::to_string(number), "Last", "1/2/2027", 1000 * number, {}};
        for (int position = 0; position < 480 + number % 37; ++position)
            record.wrongQuestions.push_back(static_cast<std::int16_t>(position));
        records.push_back(std::move(record));
    }
    return records;
}

// Questions of about a kilobyte, of sizes that vary likewise.
std::vector<QuestionRecord> longQuestions()
{
    std::vector<QuestionRecord> questions;
    for (int number = 0; number < FixtureCount; ++number) {
        const std::string text(700 + number % 53, static_cast<char>('a' + number % 26));
        questions.push_back({text,
                             {text.substr(0, 60), "b", "c", text.substr(0, 90)},
                             static_cast<std::uint8_t>(number % 4)});
    }
    return questions;
}

// How many of the items whose ends these are lie across the edge of a block.
int itemsAcrossEdges(const std::vector<std::size_t> &ends, std::size_t firstStart)
{
    int across = 0;
    std::size_t start = firstStart;
    for (const std::size_t end : ends) {
        if (start / ReadBlock != (end - 1) / ReadBlock)
            ++across;
        start = end;
    }
    return across;
}

// The exceptions thrown while `step` runs.
long thrownDuring(const std::function<void()> &step)
{
    const long before = ThrowCounter::thrown();
    step();
    return ThrowCounter::thrown() - before;
}

} // namespace

class NoExceptionTest : public QObject {
    Q_OBJECT

private slots:
    void damageIsCounted();
    void resultsAcrossBlockEdges();
    void bankAcrossBlockEdges_data();
    void bankAcrossBlockEdges();

private:
    TestFolder m_folder;
};

// The counter sees the exceptions of the library: a count without its record is damage.
void NoExceptionTest::damageIsCounted()
{
    QVERIFY(m_folder.write(ResultsFile::FileName, DataTest::hex("0100")));
    const long thrown = thrownDuring([this] {
        QVERIFY_THROWS_EXCEPTION(DamagedFileError, ResultsFile::loadTestRecords(m_folder.dataFolder()));
    });
    QCOMPARE(thrown, 1);
}

void NoExceptionTest::resultsAcrossBlockEdges()
{
    const std::vector<TestRecord> records = longRecords();
    std::string bytes = Detail::encodeCount(static_cast<std::int16_t>(records.size()));
    std::vector<std::size_t> ends;
    for (const TestRecord &record : records) {
        bytes += Detail::encodeTestRecord(record, ResultsFile::FileName);
        ends.push_back(bytes.size());
    }
    QVERIFY(itemsAcrossEdges(ends, 2) >= 4);
    QVERIFY(m_folder.write(ResultsFile::FileName, QByteArray::fromStdString(bytes)));
    const ExamData::DataFolderPath folder = m_folder.dataFolder();

    std::optional<TestRecordList> loaded;
    QCOMPARE(thrownDuring([&] { loaded = ResultsFile::loadTestRecords(folder); }), 0);
    QCOMPARE(DataTest::decoded(loaded), std::optional(records));

    const TestRecord added = records.front();
    QCOMPARE(thrownDuring([&] { ResultsFile::appendTestRecord(folder, added); }), 0);
    const int middle = FixtureCount / 2;
    ResultsFile::RemoveResult removal;
    QCOMPARE(thrownDuring([&] { removal = ResultsFile::removeTestRecord(folder, middle, records[middle]); }),
             0);
    QCOMPARE(removal.outcome, ResultsFile::RemoveOutcome::Removed);

    std::vector<TestRecord> expected = records;
    expected.push_back(added);
    expected.erase(expected.begin() + middle);
    QCOMPARE(DataTest::decoded(ResultsFile::loadTestRecords(folder)), std::optional(expected));
}

void NoExceptionTest::bankAcrossBlockEdges_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("mapped") << false;
    QTest::newRow("read in blocks") << true;
}

void NoExceptionTest::bankAcrossBlockEdges()
{
    QFETCH(bool, read);
    const std::vector<QuestionRecord> questions = longQuestions();
    QuestionBankFile::saveQuestionBank(m_folder.dataFolder(), QuestionBank(questions));
    std::vector<std::size_t> ends;
    std::size_t end = 2;
    for (const QuestionRecord &question : questions) {
        end += 11 + question.questionText.size();
        for (const std::string &answer : question.answerText)
            end += answer.size();
        ends.push_back(end);
    }
    QCOMPARE(static_cast<qint64>(end), QFileInfo(m_folder.filePath(QuestionBankFile::FileName)).size());
    QVERIFY(itemsAcrossEdges(ends, 2) >= 4);

    const DataTest::ReadInsteadOfMapped reading(read);
    QuestionBank loaded;
    QCOMPARE(thrownDuring([&] { loaded = QuestionBankFile::loadQuestionBank(m_folder.dataFolder()); }), 0);
    QCOMPARE(loaded.questions(), questions);
}

QTEST_GUILESS_MAIN(NoExceptionTest)
#include "NoExceptionTest.moc"
