// Several processes on one folder at once: appenders record results as the exam program does,
// removers delete records they have just loaded as the results viewer does. Afterwards every
// record appended and not removed is there exactly once, byte-intact. Two editors saving the bank
// at once, one held in the middle of its save: both succeed and the bank is the later one, whole.
#include "Robustness.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ExamData;
using namespace Robustness;

namespace {

// A process gives up when it has waited this long for the others.
constexpr auto Patience = std::chrono::seconds(60);

// What a remover reports through its pipe.
struct Report {
    std::int32_t removed = -1; // employee number of a removed record, or -1 for the totals below
    std::int32_t moved = 0;    // removals refused because another process had changed the file
    std::int32_t loads = 0;
};

int appendedNumber(int appender, int index)
{
    return appender * 100000 + index;
}

// The record count stored in the file, read without the library; 0 when there is none.
int storedCount(const ExamData::DataFolderPath &folder)
{
    const std::optional<QByteArray> bytes = readBytes(folder, ResultsFile::FileName);
    if (!bytes || bytes->size() < 2)
        return 0;
    return static_cast<std::uint8_t>(bytes->at(0)) | static_cast<std::uint8_t>(bytes->at(1)) << 8;
}

// With a backlog, an appender waits while the file holds more records than that, so that the
// removers keep up and every operation works on a file of a few hundred records.
[[noreturn]] void runAppender(const ExamData::DataFolderPath &folder, int appender, int count, int backlog)
{
    auto lastProgress = std::chrono::steady_clock::now();
    try {
        for (int index = 0; index < count; ++index) {
            while (backlog > 0 && storedCount(folder) > backlog) {
                if (std::chrono::steady_clock::now() - lastProgress > Patience)
                    _exit(2);
                std::this_thread::yield();
            }
            ResultsFile::appendTestRecord(folder, sampleRecord(appendedNumber(appender, index)));
            lastProgress = std::chrono::steady_clock::now();
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "appender %d: %s\n", appender, error.what());
        _exit(1);
    }
    _exit(0);
}

void send(int pipe, const Report &report)
{
    if (write(pipe, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        _exit(3);
}

[[noreturn]] void runRemover(const ExamData::DataFolderPath &folder, int remover, int count, int pipe)
{
    std::mt19937 random(static_cast<unsigned>(remover));
    Report totals;
    auto lastProgress = std::chrono::steady_clock::now();
    try {
        for (int removed = 0; removed < count;) {
            const auto loaded = ResultsFile::loadTestRecords(folder);
            const auto records = loaded ? std::optional(loaded->records()) : std::nullopt;
            ++totals.loads;
            if (!records || records->empty()) {
                if (std::chrono::steady_clock::now() - lastProgress > Patience)
                    _exit(2);
                std::this_thread::yield();
                continue;
            }
            const auto position = static_cast<int>(random() % records->size());
            const auto &record = (*records)[static_cast<std::size_t>(position)];
            const auto result = ResultsFile::removeTestRecord(folder, position, record);
            if (result.outcome == ResultsFile::RemoveOutcome::Removed) {
                send(pipe, Report{record.employeeNumber, 0, 0});
                ++removed;
                lastProgress = std::chrono::steady_clock::now();
            } else {
                ++totals.moved;
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "remover %d: %s\n", remover, error.what());
        _exit(1);
    }
    send(pipe, totals);
    _exit(0);
}

// A bank save in a child process. With a step to hold at, it stops before its first step of that
// kind until Finish lets it go on.
class ChildSave {
public:
    ChildSave(const ExamData::DataFolderPath &folder, const std::vector<QuestionRecord> &bank,
              std::optional<FileSteps::Step> holdAt)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_release) != 0)
            qFatal("no pipe");
        m_child = fork();
        if (m_child == 0) {
            bool held = false;
            FileSteps::setHook([&](FileSteps::Step step, const std::string &) {
                char signal = 'x';
                if (!held && holdAt == step) {
                    held = true;
                    if (write(ready[1], &signal, 1) != 1 || read(m_release[0], &signal, 1) != 1)
                        _exit(3);
                }
                return 0;
            });
            try {
                QuestionBankFile::saveQuestionBank(folder, bank);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "save: %s\n", error.what());
                _exit(1);
            }
            _exit(0);
        }
        close(ready[1]);
        char signal = 0;
        if (holdAt && read(ready[0], &signal, 1) != 1)
            qFatal("the save did not reach its step");
        close(ready[0]);
    }
    ChildSave(const ChildSave &) = delete;
    ChildSave &operator=(const ChildSave &) = delete;

    // Lets the save go on; true when it reported success.
    bool finish()
    {
        const char signal = 'x';
        [[maybe_unused]] const ssize_t ignored = write(m_release[1], &signal, 1); // unheld: read by no one
        int status = 0;
        waitpid(m_child, &status, 0);
        close(m_release[0]);
        close(m_release[1]);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_child = -1;
    int m_release[2] = {-1, -1};
};

} // namespace

class ConcurrencyStressTest : public QObject {
    Q_OBJECT

private slots:
    void appendAndRemove_data();
    void appendAndRemove();
    void twoSavesAtOnce_data();
    void twoSavesAtOnce();
};

void ConcurrencyStressTest::appendAndRemove_data()
{
    QTest::addColumn<int>("appenders");
    QTest::addColumn<int>("appendsEach");
    QTest::addColumn<int>("removers");
    QTest::addColumn<int>("removalsEach");
    QTest::addColumn<int>("backlog");
    QTest::newRow("one exam program and one results viewer") << 1 << 300 << 1 << 150 << 0;
    QTest::newRow("two exam programs") << 2 << 300 << 0 << 0 << 0;
    QTest::newRow("two results viewers") << 1 << 300 << 2 << 100 << 0;
    QTest::newRow("stress") << 3 << 1700 << 3 << 1690 << 50;
}

void ConcurrencyStressTest::appendAndRemove()
{
    QFETCH(int, appenders);
    QFETCH(int, appendsEach);
    QFETCH(int, removers);
    QFETCH(int, removalsEach);
    QFETCH(int, backlog);
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    // These processes contend for the lock far more than the programs ever do: they wait for it
    // as long as for anything else here.
    LockWait patientWait;
    patientWait.limit = Patience;
    const ScopedLockWait wait(patientWait);
    int reports[2];
    QCOMPARE(pipe(reports), 0);

    QElapsedTimer clock;
    clock.start();
    std::vector<pid_t> children;
    for (int appender = 1; appender <= appenders; ++appender) {
        const pid_t child = fork();
        if (child == 0)
            runAppender(folder, appender, appendsEach, backlog);
        children.push_back(child);
    }
    for (int remover = 1; remover <= removers; ++remover) {
        const pid_t child = fork();
        if (child == 0)
            runRemover(folder, remover, removalsEach, reports[1]);
        children.push_back(child);
    }
    close(reports[1]);

    QSet<std::int32_t> removed;
    Report totals;
    for (Report report; read(reports[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);) {
        if (report.removed < 0) {
            totals.moved += report.moved;
            totals.loads += report.loads;
            continue;
        }
        QVERIFY2(!removed.contains(report.removed), "no record is removed twice");
        removed.insert(report.removed);
    }
    close(reports[0]);
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "every process finished its operations");
    }
    const qint64 elapsed = clock.elapsed();

    const auto loaded = ResultsFile::loadTestRecords(folder);
    QVERIFY(loaded);
    const auto records = std::optional(loaded->records());
    QSet<std::int32_t> present;
    for (const TestRecord &record : *records) {
        QVERIFY2(!present.contains(record.employeeNumber), "no record is there twice");
        present.insert(record.employeeNumber);
        QVERIFY2(record == sampleRecord(record.employeeNumber), "every record is byte-intact");
    }
    for (int appender = 1; appender <= appenders; ++appender) {
        for (int index = 0; index < appendsEach; ++index) {
            const int number = appendedNumber(appender, index);
            QVERIFY2(present.contains(number) != removed.contains(number),
                     "appended records stay until removed");
        }
    }
    QCOMPARE(records->size(), static_cast<std::size_t>(appenders * appendsEach - removed.size()));
    QVERIFY(!readBytes(folder, ResultsFile::TemporaryFileName));

    qInfo("%d processes: %d appends and %d removals (%d refused as moved, %d loads) in %lld ms, %zu records "
          "left",
          appenders + removers, appenders * appendsEach, removers * removalsEach, totals.moved, totals.loads,
          static_cast<long long>(elapsed), records->size());
}

void ConcurrencyStressTest::twoSavesAtOnce_data()
{
    using FileSteps::Step;
    QTest::addColumn<int>("firstHeldAt");
    QTest::addColumn<int>("secondHeldAt"); // -1: the second save runs through at once
    QTest::newRow("second runs whole while the first waits to rename") << int(Step::Rename) << -1;
    QTest::newRow("second runs whole while the first waits to write") << int(Step::Write) << -1;
    QTest::newRow("both wait to write") << int(Step::Write) << int(Step::Write);
    QTest::newRow("first waits to write, second to rename") << int(Step::Write) << int(Step::Rename);
    QTest::newRow("both wait to rename") << int(Step::Rename) << int(Step::Rename);
}

void ConcurrencyStressTest::twoSavesAtOnce()
{
    QFETCH(int, firstHeldAt);
    QFETCH(int, secondHeldAt);
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    QuestionBankFile::saveQuestionBank(folder, sampleBank(3, 1));
    const std::vector<QuestionRecord> firstBank = sampleBank(40, 2);
    const std::vector<QuestionRecord> secondBank = sampleBank(30, 3);
    const auto step = [](int value) {
        return value < 0 ? std::nullopt : std::optional(static_cast<FileSteps::Step>(value));
    };

    ChildSave first(folder, firstBank, step(firstHeldAt));
    ChildSave second(folder, secondBank, step(secondHeldAt));
    // An unheld second save runs through while the first is held; a held one is let go last.
    const bool secondHeld = secondHeldAt >= 0;
    ChildSave &earlier = secondHeld ? first : second;
    ChildSave &later = secondHeld ? second : first;
    const bool earlierSucceeded = earlier.finish();
    const bool laterSucceeded = later.finish();

    QVERIFY2(earlierSucceeded && laterSucceeded, "both saves report success");
    QCOMPARE(describeBank(folder), describe(secondHeld ? secondBank : firstBank));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QuestionBankFile::FileName});
}

QTEST_GUILESS_MAIN(ConcurrencyStressTest)
#include "ConcurrencyStressTest.moc"
