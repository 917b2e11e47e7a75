/*
 * Runs ResultsBook against a results file in a data folder made for each test row, and checks what
 * it reports and lists. The loading test prepares the file and loads it once. The removal test
 * loads three records, changes the file behind the book's back as the row says, then asks for a
 * removal. It compares the change reported, the book's list and the file's own records, so the
 * book must notice that its list is no longer current before it deletes anything.
 */
#include "ResultsBook.h"
#include "ResultsFile.h"
#include "TestFolder.h"

#include <QTest>

using ExamData::TestRecord;

namespace {

// What happens to the results file after the book has loaded it and before the book is asked to
// remove a record.
enum class Meanwhile { Nothing, RemovedElsewhere, Appended, Damaged, FileGone };

// Records made here differ only in their employee number, so that number alone tells which ones
// are left after a removal.
TestRecord recordOf(int employeeNumber)
{
    TestRecord record;
    record.employeeNumber = employeeNumber;
    record.firstName = "Ann";
    record.lastName = "Lee";
    record.finishDate = "3/4/2024";
    record.totalTime = 1000;
    record.wrongQuestions = {0};
    return record;
}

QList<int> employeeNumbers(const ExamData::TestRecordList &records)
{
    QList<int> numbers;
    for (int position = 0; position < records.count(); ++position)
        numbers << records.employeeNumber(position);
    return numbers;
}

} // namespace

// Lets addColumn and QFETCH carry the enum as test data. It has to stand at global scope, outside
// the unnamed namespace, and before the first use in a column.
Q_DECLARE_METATYPE(Meanwhile)

class ResultsBookTest : public QObject {
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
    void removes_data();
    void removes();
};

void ResultsBookTest::loads_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("messages");

    // Negative values are markers, not counts: -1 writes no file at all, and -2 writes a damaged
    // one. The appending loop runs for neither, as 1 is already above them.
    QTest::newRow("absent") << -1 << false << 0;
    QTest::newRow("three") << 3 << true << 0;
    // A count larger than the records that follow it.
    QTest::newRow("damaged") << -2 << false << 1;
}

void ResultsBookTest::loads()
{
    QFETCH(int, records);
    QFETCH(bool, listed);
    QFETCH(int, messages);

    TestFolder folder;
    for (int number = 1; number <= records; ++number)
        ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), recordOf(number));
    if (records == -2)
        QVERIFY(folder.write(QStringLiteral("teststaken.dat"), QByteArray("\x05\x00", 2)));
    // The length 2 is given outright because the second byte is zero, and a plain C string would
    // end before it.
    ResultsBook book(folder.dataFolder());
    const ResultsBook::Change change = book.load();
    QCOMPARE(change.listed, listed);
    QCOMPARE(change.messages.size(), messages);
    QCOMPARE(book.records().count(), std::max(records, 0));
    // No question bank is saved in this folder, so the book counts zero questions. The cast gives
    // both sides the same type.
    QCOMPARE(book.bankQuestionCount(), std::int16_t(0));
}

void ResultsBookTest::removes_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<QString>("message");

    const QString moved =
        QStringLiteral("This record was not deleted, because another program has changed "
                       "the results meanwhile. The lists now show the results as they are.");
    QTest::newRow("first of three") << Meanwhile::Nothing << 0 << true << QList<int>{2, 3} << QString();
    QTest::newRow("last of three") << Meanwhile::Nothing << 2 << true << QList<int>{1, 2} << QString();
    // Positions count from 0 in the list the book loaded: position 1 is employee 2, so the file's
    // 1, 2, 3, 4 becomes 1, 3, 4.
    QTest::newRow("a record appended since stays")
        << Meanwhile::Appended << 1 << true << QList<int>{1, 3, 4} << QString();
    // With employee 1 already gone, position 0 in the file holds employee 2. Deleting by position
    // alone would lose the wrong record, so nothing is deleted and 2, 3 stay.
    QTest::newRow("changed elsewhere")
        << Meanwhile::RemovedElsewhere << 0 << true << QList<int>{2, 3} << moved;
    QTest::newRow("no selection reads anew")
        << Meanwhile::Appended << -1 << true << QList<int>{1, 2, 3, 4} << QString();
    QTest::newRow("file gone") << Meanwhile::FileGone << 0 << false << QList<int>{} << QString();
    QTest::newRow("damaged") << Meanwhile::Damaged << 0 << false << QList<int>{} << QStringLiteral("damaged");
}

// What the lists show after a removal, and the file holds the same records.
void ResultsBookTest::removes()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(int, position);
    QFETCH(bool, listed);
    QFETCH(QList<int>, remaining);
    QFETCH(QString, message);

    TestFolder folder;
    for (int number = 1; number <= 3; ++number)
        ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), recordOf(number));
    ResultsBook book(folder.dataFolder());
    QVERIFY(book.load().listed);
    switch (meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::RemovedElsewhere:
        ExamData::ResultsFile::removeTestRecord(folder.dataFolder(), 0, recordOf(1));
        break;
    case Meanwhile::Appended:
        ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), recordOf(4));
        break;
    case Meanwhile::Damaged:
        QVERIFY(folder.write(QStringLiteral("teststaken.dat"), QByteArray("\x05\x00", 2)));
        break;
    case Meanwhile::FileGone:
        QVERIFY(folder.remove(QStringLiteral("teststaken.dat")));
        break;
    }

    const ResultsBook::Change change = book.remove(position);
    QCOMPARE(change.listed, listed);
    QCOMPARE(employeeNumbers(book.records()), remaining);
    QCOMPARE(change.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(change.messages.first().contains(message), qPrintable(change.messages.first()));
    // The damaged file is not read back, as it holds no records to compare. A file that is gone
    // loads as no value, which counts as an empty list.
    if (meanwhile != Meanwhile::Damaged) {
        const auto stored = ExamData::ResultsFile::loadTestRecords(folder.dataFolder());
        QCOMPARE(stored ? employeeNumbers(*stored) : QList<int>{}, remaining);
    }
}

QTEST_GUILESS_MAIN(ResultsBookTest)
#include "ResultsBookTest.moc"
