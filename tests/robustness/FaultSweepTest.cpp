// Every file-system step of the three writing operations, made to fail in turn and, in a child
// process, stopped dead in turn: the folder holds the old data or the new, never less, and the
// next operation works as usual.
#include "Robustness.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace ExamData;
using namespace Robustness;
using FileSteps::Step;

namespace {

struct Scenario {
    const char *Name;
    Robustness::Operation Writes;
    std::function<void(const std::string &folder)> Prepare; // lays down the old data
    std::function<void(const std::string &folder)> Run;     // the operation under test
};

// What one uninterrupted run of a scenario did.
struct Course {
    std::vector<std::pair<Step, std::string>> Steps;
    // Per step: whether the data file already held the new bytes before the step ran.
    std::vector<bool> Committed;
    QString OldData;
    QString NewData;
    std::optional<QByteArray> OldBytes;
    std::optional<QByteArray> NewBytes;
    Snapshot OldFolder;
};

constexpr int CrashExitCode = 86;
constexpr int CrashFault = 0;

const std::vector<QuestionRecord> OldBank = SampleBank(3, 1);
const std::vector<QuestionRecord> NewBank = SampleBank(2, 2);
const std::vector<QuestionRecord> FollowUpBank = SampleBank(4, 3);

void AppendSamples(const std::string &folder, int count)
{
    for (int i = 1; i <= count; ++i)
        ResultsFile::AppendTestRecord(folder, SampleRecord(i));
}

const std::vector<Scenario> &Scenarios()
{
    static const std::vector<Scenario> scenarios{
        {"save over a bank", Operation::Save, [](const std::string &f) { QuestionBankFile::SaveQuestionBank(f, OldBank); },
         [](const std::string &f) { QuestionBankFile::SaveQuestionBank(f, NewBank); }},
        {"save a first bank", Operation::Save, [](const std::string &) {},
         [](const std::string &f) { QuestionBankFile::SaveQuestionBank(f, NewBank); }},
        {"append", Operation::Append, [](const std::string &f) { AppendSamples(f, 2); },
         [](const std::string &f) { ResultsFile::AppendTestRecord(f, SampleRecord(40)); }},
        {"append a first record", Operation::Append, [](const std::string &) {},
         [](const std::string &f) { ResultsFile::AppendTestRecord(f, SampleRecord(40)); }},
        {"remove a middle record", Operation::Remove, [](const std::string &f) { AppendSamples(f, 3); },
         [](const std::string &f) { ResultsFile::RemoveTestRecord(f, 1, SampleRecord(2)); }},
        {"remove the only record", Operation::Remove, [](const std::string &f) { AppendSamples(f, 1); },
         [](const std::string &f) { ResultsFile::RemoveTestRecord(f, 0, SampleRecord(1)); }},
        {"remove over a leftover temporary file", Operation::Remove,
         [](const std::string &f) {
             AppendSamples(f, 2);
             WriteBytes(f, ResultsFile::TemporaryFileName, QByteArray(300, '\x7f'));
         },
         [](const std::string &f) { ResultsFile::RemoveTestRecord(f, 0, SampleRecord(1)); }},
    };
    return scenarios;
}

QString DescribeData(Operation operation, const std::string &folder)
{
    return operation == Operation::Save ? DescribeBank(folder) : DescribeResults(folder);
}

bool IsWrite(Step step)
{
    return step == Step::Write || step == Step::Flush || step == Step::Close;
}

std::string FolderOf(const QTemporaryDir &dir)
{
    return dir.path().toStdString();
}

// The operation after a fault: it works, and the data is what it makes of what it found.
void CheckFollowUp(Operation operation, const std::string &folder)
{
    switch (operation) {
    case Operation::Save:
        QuestionBankFile::SaveQuestionBank(folder, FollowUpBank);
        QCOMPARE(DescribeBank(folder), Describe(FollowUpBank));
        break;
    case Operation::Append: {
        const auto loaded = ResultsFile::LoadTestRecords(folder);
        auto records = loaded ? loaded->Records() : std::vector<TestRecord>{};
        ResultsFile::AppendTestRecord(folder, SampleRecord(77));
        records.push_back(SampleRecord(77));
        QCOMPARE(DescribeResults(folder), Describe(std::optional(records)));
        break;
    }
    case Operation::Remove: {
        const auto loaded = ResultsFile::LoadTestRecords(folder);
        auto records = loaded ? std::optional(loaded->Records()) : std::nullopt;
        if (!records) {
            QCOMPARE(int(ResultsFile::RemoveTestRecord(folder, 0, SampleRecord(1)).Outcome),
                     int(ResultsFile::RemoveOutcome::FileAbsent));
            break;
        }
        QVERIFY2(!records->empty(), "the old or the new records are there to remove");
        const auto result = ResultsFile::RemoveTestRecord(folder, 0, records->front());
        QCOMPARE(int(result.Outcome), int(ResultsFile::RemoveOutcome::Removed));
        records->erase(records->begin());
        QCOMPARE(DescribeResults(folder), Describe(records->empty() ? std::nullopt : records));
        QVERIFY(!ReadBytes(folder, ResultsFile::TemporaryFileName));
        break;
    }
    }
}

// Whether the data is the old one. A first append that did not finish may leave a file without
// records in place of none: nothing was stored before, so nothing is lost.
bool IsOldData(const Course &course, Operation operation, const QString &data)
{
    const bool firstAppend = operation == Operation::Append && !course.OldBytes;
    return data == course.OldData || (firstAppend && data == Describe(std::optional(std::vector<TestRecord>{})));
}

// The folder after a failed operation: the old data files, byte for byte, and no new file. A
// temporary file left by an earlier operation may be gone.
void CheckOldFolder(const Course &course, Operation operation, const std::string &folder)
{
    Snapshot now = TakeSnapshot(folder);
    Snapshot old = course.OldFolder;
    for (const std::string &temporary :
         {std::string(ResultsFile::TemporaryFileName), QuestionBankFile::TemporaryFileName(getpid())}) {
        if (!now.contains(QString::fromStdString(temporary)))
            old.remove(QString::fromStdString(temporary));
    }
    const QString dataFile = QLatin1String(DataFileName(operation));
    // Bytes behind the last record of an append are not part of the file's data.
    if (operation == Operation::Append && now.contains(dataFile)) {
        QVERIFY2(now.value(dataFile).startsWith(old.value(dataFile)), "the old records are byte-identical");
        now.remove(dataFile);
        old.remove(dataFile);
    }
    QCOMPARE(now, old);
}

} // namespace

class FaultSweepTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failingStep_data();
    void failingStep();
    void crashAtStep_data();
    void crashAtStep();
    void cleanupTestCase();

private:
    void StepRows(bool crash);
    Course Learn(const Scenario &scenario);

    std::vector<Course> Courses;
    int FailuresTried = 0;
    int CrashesTried = 0;
};

Course FaultSweepTest::Learn(const Scenario &scenario)
{
    QTemporaryDir dir;
    const std::string folder = FolderOf(dir);
    const char *dataFile = DataFileName(scenario.Writes);
    scenario.Prepare(folder);

    Course course;
    course.OldData = DescribeData(scenario.Writes, folder);
    course.OldBytes = ReadBytes(folder, dataFile);
    course.OldFolder = TakeSnapshot(folder);
    std::vector<std::optional<QByteArray>> before;
    {
        ScopedHook hook([&](Step step, const std::string &path) {
            const std::string name = path.substr(path.rfind('/') + 1);
            course.Steps.emplace_back(step, path == folder                                        ? "folder"
                                            : name == QuestionBankFile::TemporaryFileName(getpid()) ? "temporary bank"
                                                                                                    : name);
            before.push_back(ReadBytes(folder, dataFile));
            return 0;
        });
        scenario.Run(folder);
    }
    course.NewData = DescribeData(scenario.Writes, folder);
    course.NewBytes = ReadBytes(folder, dataFile);
    for (const auto &bytes : before)
        course.Committed.push_back(bytes == course.NewBytes);
    return course;
}

void FaultSweepTest::initTestCase()
{
    for (const Scenario &scenario : Scenarios()) {
        Courses.push_back(Learn(scenario));
        QVERIFY2(!Courses.back().Steps.empty(), scenario.Name);
        QVERIFY2(Courses.back().OldData != Courses.back().NewData, scenario.Name);
    }
}

void FaultSweepTest::StepRows(bool crash)
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    for (std::size_t s = 0; s < Scenarios().size(); ++s) {
        const auto &steps = Courses[s].Steps;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const auto &[step, file] = steps[k];
            std::vector<int> faults{crash ? CrashFault : EIO};
            if (!crash && IsWrite(step))
                faults.push_back(ENOSPC);
            for (const int fault : faults) {
                const QByteArray name = QByteArray(Scenarios()[s].Name) + " / step " + QByteArray::number(int(k) + 1)
                                        + ' ' + StepName(step) + ' ' + QByteArray::fromStdString(file) + " / "
                                        + (fault == CrashFault ? "crash" : strerrorname_np(fault));
                QTest::newRow(name.constData()) << int(s) << int(k) << fault;
            }
        }
    }
}

void FaultSweepTest::failingStep_data()
{
    StepRows(false);
}

void FaultSweepTest::failingStep()
{
    QFETCH(int, scenario);
    QFETCH(int, step);
    QFETCH(int, fault);
    const Scenario &current = Scenarios()[static_cast<std::size_t>(scenario)];
    const Course &course = Courses[static_cast<std::size_t>(scenario)];
    QTemporaryDir dir;
    const std::string folder = FolderOf(dir);
    current.Prepare(folder);
    ++FailuresTried;

    int calls = 0;
    std::optional<FileSystemError> failure;
    try {
        ScopedHook hook([&](Step, const std::string &) { return calls++ == step ? fault : 0; });
        current.Run(folder);
    } catch (const FileSystemError &error) {
        failure = error;
    }
    QVERIFY2(failure, "the failed step reaches the caller as a FileSystemError");
    QCOMPARE(failure->Error(), fault);
    QVERIFY2(std::strstr(failure->what(), failure->Path().c_str()), failure->what());

    const bool committed = course.Committed[static_cast<std::size_t>(step)];
    const std::optional<QByteArray> bytes = ReadBytes(folder, DataFileName(current.Writes));
    if (committed) {
        QCOMPARE(DescribeData(current.Writes, folder), course.NewData);
        QCOMPARE(bytes, course.NewBytes);
    } else {
        const QString data = DescribeData(current.Writes, folder);
        QVERIFY2(IsOldData(course, current.Writes, data), qPrintable(data));
        CheckOldFolder(course, current.Writes, folder);
        if (QTest::currentTestFailed())
            return;
    }
    CheckFollowUp(current.Writes, folder);
}

void FaultSweepTest::crashAtStep_data()
{
    StepRows(true);
}

void FaultSweepTest::crashAtStep()
{
    QFETCH(int, scenario);
    QFETCH(int, step);
    const Scenario &current = Scenarios()[static_cast<std::size_t>(scenario)];
    const Course &course = Courses[static_cast<std::size_t>(scenario)];
    QTemporaryDir dir;
    const std::string folder = FolderOf(dir);
    current.Prepare(folder);
    ++CrashesTried;

    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int calls = 0;
        FileSteps::SetHook([&](Step, const std::string &) {
            if (calls++ == step)
                _exit(CrashExitCode);
            return 0;
        });
        try {
            current.Run(folder);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == CrashExitCode, "the child stopped at the step");

    const QString data = DescribeData(current.Writes, folder);
    const std::optional<QByteArray> bytes = ReadBytes(folder, DataFileName(current.Writes));
    if (data == course.NewData) {
        QCOMPARE(bytes, course.NewBytes);
    } else {
        QVERIFY2(IsOldData(course, current.Writes, data), qPrintable(data));
        if (current.Writes != Operation::Append)
            QCOMPARE(bytes, course.OldBytes);
        else if (course.OldBytes)
            QVERIFY2(bytes && bytes->startsWith(*course.OldBytes), "the old records are byte-identical");
    }
    CheckFollowUp(current.Writes, folder);
}

void FaultSweepTest::cleanupTestCase()
{
    std::size_t steps = 0;
    for (const Course &course : Courses)
        steps += course.Steps.size();
    qInfo("fault sweep: %zu steps of %zu scenarios; %d failures injected, %d crashes", steps, Courses.size(),
          FailuresTried, CrashesTried);
}

QTEST_GUILESS_MAIN(FaultSweepTest)
#include "FaultSweepTest.moc"
