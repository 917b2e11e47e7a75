// A data file that another program or machine holds in a way that refuses a call for now: its
// bytes locked by another machine (a file server bars them to every other opener), an open that
// shares nothing (a Windows program's, as a file server answers it). Every operation waits for
// it as for the lock, calling back meanwhile, and then says the file is in use by another
// program, never that a permission is missing; the files stay as they were.
#include "DataFileError.h"
#include "DataTestSupport.h"
#include "FileSteps.h"
#include "LockWait.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace ExamData;
using FileSteps::Step;

namespace {

enum class Operation { Append, Remove, LoadResults, LoadBank, ReadCount, SaveBank };

TestRecord recordOf(int employee)
{
    return TestRecord{employee, "Ann", "Lee", "3/4/2024", 60000 + employee, {0, 2}};
}

std::vector<QuestionRecord> bankOf(int questions)
{
    std::vector<QuestionRecord> bank;
    for (int number = 0; number < questions; ++number) {
        const std::string text = "q" + std::to_string(number);
        bank.push_back({text, {text + "a", text + "b", text + "c", text + "d"}, 1});
    }
    return bank;
}

void run(Operation operation, const ExamData::DataFolderPath &folder)
{
    switch (operation) {
    case Operation::Append:
        ResultsFile::appendTestRecord(folder, recordOf(4));
        break;
    case Operation::Remove:
        ResultsFile::removeTestRecord(folder, 0, recordOf(1));
        break;
    case Operation::LoadResults:
        ResultsFile::loadTestRecords(folder);
        break;
    case Operation::LoadBank:
        QuestionBankFile::loadQuestionBank(folder);
        break;
    case Operation::ReadCount:
        QuestionBankFile::readQuestionCount(folder);
        break;
    case Operation::SaveBank:
        QuestionBankFile::saveQuestionBank(folder, bankOf(3));
        break;
    }
}

const char *fileNameOf(Operation operation)
{
    return operation == Operation::LoadBank || operation == Operation::ReadCount
                   || operation == Operation::SaveBank
               ? QuestionBankFile::FileName
               : ResultsFile::FileName;
}

} // namespace

class InUseTest : public QObject {
    Q_OBJECT

private slots:
    void givesUpAsInUse_data();
    void givesUpAsInUse();
};

void InUseTest::givesUpAsInUse_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("step");  // the step refused at the data file's name
    QTest::addColumn<int>("error"); // as the system refuses it

    const struct {
        const char *name;
        Operation operation;
    } operations[] = {{"append", Operation::Append},
                      {"removal", Operation::Remove},
                      {"load of the results", Operation::LoadResults},
                      {"load of the bank", Operation::LoadBank},
                      {"count of the bank", Operation::ReadCount}};
    for (const auto &[name, operation] : operations) {
        // A Linux CIFS client answers a read of bytes that another machine locked with EACCES.
        QTest::addRow("%s, its read barred by a lock", name) << int(operation) << int(Step::Read) << EACCES;
        QTest::addRow("%s, opened without sharing", name) << int(operation) << int(Step::Open) << EBUSY;
#ifdef _WIN32
        // Windows answers it with ERROR_LOCK_VIOLATION.
        QTest::addRow("%s, its read barred as Windows says", name)
            << int(operation) << int(Step::Read) << EBUSY;
#endif
    }
    QTest::newRow("removal, its new file's name held without sharing")
        << int(Operation::Remove) << int(Step::Rename) << EBUSY;
    QTest::newRow("bank save, the bank held without sharing")
        << int(Operation::SaveBank) << int(Step::Rename) << EBUSY;
}

void InUseTest::givesUpAsInUse()
{
    QFETCH(int, operation);
    QFETCH(int, step);
    QFETCH(int, error);
    const auto current = static_cast<Operation>(operation);
    TestFolder data;
    const ExamData::DataFolderPath folder = data.dataFolder();
    for (int employee = 1; employee <= 3; ++employee)
        ResultsFile::appendTestRecord(folder, recordOf(employee));
    QuestionBankFile::saveQuestionBank(folder, bankOf(2));
    const QByteArray results = data.read(QString::fromLatin1(ResultsFile::FileName));
    const QByteArray bank = data.read(QString::fromLatin1(QuestionBankFile::FileName));

    int waits = 0;
    LockWait wait;
    wait.limit = std::chrono::milliseconds(150);
    wait.whileWaiting = [&waits] { ++waits; };
    setLockWait(wait);
    const std::string held = folder.filePath(fileNameOf(current));
    int refusals = 0;
    FileSteps::setHook([&](Step asked, const std::string &path) {
        // A file that another machine can lock is on a share, where the bank is read, not mapped.
        if (asked == Step::Map)
            return ENODEV;
        if (int(asked) != step || path != held)
            return 0;
        ++refusals;
        return error;
    });
    std::optional<std::string> refusal;
    try {
        run(current, folder);
    } catch (const FileInUseError &inUse) {
        refusal = inUse.what();
        QCOMPARE(inUse.path(), held);
    } catch (const DataFileError &other) {
        refusal = other.what();
    }
    FileSteps::setHook({});
    setLockWait({});

    QVERIFY2(refusals > 1, "the refused step is tried again");
    QVERIFY(waits > 0);
    QVERIFY2(refusal, "the operation gives up");
    QVERIFY2(refusal->find("is in use by another program") != std::string::npos, refusal->c_str());
    QCOMPARE(data.read(QString::fromLatin1(ResultsFile::FileName)), results);
    QCOMPARE(data.read(QString::fromLatin1(QuestionBankFile::FileName)), bank);
}

QTEST_GUILESS_MAIN(InUseTest)
#include "InUseTest.moc"
