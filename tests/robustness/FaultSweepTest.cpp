// Every file-system step of the three writing operations, made to fail in turn and, in a child
// process, stopped dead in turn: the folder holds the old data or the new, never less, and the
// next operation works as usual.
#include "Robustness.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"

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

// Rows built from a scenario lay down its old data in a fresh folder before a hook is set, so step
// numbers count from the first file-system step of run, not of prepare.
struct Scenario {
    const char *name;
    Robustness::Operation writes;
    std::function<void(const ExamData::DataFolderPath &folder)> prepare; // lays down the old data
    std::function<void(const ExamData::DataFolderPath &folder)> run;     // the operation under test
};

// What one uninterrupted run of a scenario did.
struct Course {
    // The position in this list is the step number used in the test rows. The string is a label
    // for the row name, not a usable path.
    std::vector<std::pair<Step, std::string>> steps;
    // Per step: whether the data file already held the new bytes before the step ran.
    std::vector<bool> committed;
    // The descriptions compare what the data means, the byte copies what is stored. The bytes are
    // nullopt when there is no data file, as before a first save or after the last record is
    // removed.
    QString oldData;
    QString newData;
    std::optional<QByteArray> oldBytes;
    std::optional<QByteArray> newBytes;
    Snapshot oldFolder;
};

// Must differ from 0, with which the child exits when the operation ends or throws; otherwise the
// parent could not tell that the chosen step was reached.
constexpr int CrashExitCode = 86;
// Not an error number: it fills the fault column of the crash rows and selects the word "crash" in
// their names.
constexpr int CrashFault = 0;

const std::vector<QuestionRecord> OldBank = sampleBank(3, 1);
const std::vector<QuestionRecord> NewBank = sampleBank(2, 2);
const std::vector<QuestionRecord> FollowUpBank = sampleBank(4, 3);

// Records are numbered from 1 but positions from 0, so position p holds sampleRecord(p + 1). That
// is why the middle removal below passes position 1 with sampleRecord(2).
void appendSamples(const ExamData::DataFolderPath &folder, int count)
{
    for (int i = 1; i <= count; ++i)
        ResultsFile::appendTestRecord(folder, sampleRecord(i));
}

// The order matters: a scenario's index here is also its index in m_courses and the value in the
// scenario column.
const std::vector<Scenario> &scenarios()
{
    static const std::vector<Scenario> Scenarios{
        {"save over a bank", Operation::Save,
         [](const ExamData::DataFolderPath &f) { QuestionBankFile::saveQuestionBank(f, OldBank); },
         [](const ExamData::DataFolderPath &f) { QuestionBankFile::saveQuestionBank(f, NewBank); }},
        {"save a first bank", Operation::Save, [](const ExamData::DataFolderPath &) {},
         [](const ExamData::DataFolderPath &f) { QuestionBankFile::saveQuestionBank(f, NewBank); }},
        {"append", Operation::Append, [](const ExamData::DataFolderPath &f) { appendSamples(f, 2); },
         [](const ExamData::DataFolderPath &f) { ResultsFile::appendTestRecord(f, sampleRecord(40)); }},
        {"append a first record", Operation::Append, [](const ExamData::DataFolderPath &) {},
         [](const ExamData::DataFolderPath &f) { ResultsFile::appendTestRecord(f, sampleRecord(40)); }},
        {"remove a middle record", Operation::Remove,
         [](const ExamData::DataFolderPath &f) { appendSamples(f, 3); },
         [](const ExamData::DataFolderPath &f) { ResultsFile::removeTestRecord(f, 1, sampleRecord(2)); }},
        {"remove the only record", Operation::Remove,
         [](const ExamData::DataFolderPath &f) { appendSamples(f, 1); },
         [](const ExamData::DataFolderPath &f) { ResultsFile::removeTestRecord(f, 0, sampleRecord(1)); }},
        {"remove over a leftover temporary file", Operation::Remove,
         [](const ExamData::DataFolderPath &f) {
             // The leftover is written after the appends, so it is still there when the removal
             // starts and is part of the old folder snapshot.
             appendSamples(f, 2);
             writeBytes(f, ResultsFile::TemporaryFileName, QByteArray(300, '\x7f'));
         },
         [](const ExamData::DataFolderPath &f) { ResultsFile::removeTestRecord(f, 0, sampleRecord(1)); }},
    };
    return Scenarios;
}

QString describeData(Operation operation, const ExamData::DataFolderPath &folder)
{
    return operation == Operation::Save ? describeBank(folder) : describeResults(folder);
}

// These steps are swept twice, once with EIO and once with ENOSPC, since a full disk may show only
// when buffered data is flushed or the file is closed.
bool isWrite(Step step)
{
    return step == Step::Write || step == Step::Flush || step == Step::Close;
}

// The operation after a fault: it works, and the data is what it makes of what it found.
void checkFollowUp(Operation operation, const ExamData::DataFolderPath &folder)
{
    // A failed QCOMPARE or QVERIFY2 here leaves only this helper, not the test function. Both
    // callers therefore call it last.
    switch (operation) {
    case Operation::Save:
        QuestionBankFile::saveQuestionBank(folder, FollowUpBank);
        QCOMPARE(describeBank(folder), describe(FollowUpBank));
        break;
    case Operation::Append: {
        // The fault may have left the old or the new records, so the expected list is built from
        // what is found: two records found means three afterwards, with number 77 last. An absent
        // file counts as an empty list.
        const auto loaded = ResultsFile::loadTestRecords(folder);
        auto records = loaded ? loaded->records() : std::vector<TestRecord>{};
        ResultsFile::appendTestRecord(folder, sampleRecord(77));
        records.push_back(sampleRecord(77));
        QCOMPARE(describeResults(folder), describe(std::optional(records)));
        break;
    }
    case Operation::Remove: {
        const auto loaded = ResultsFile::loadTestRecords(folder);
        auto records = loaded ? std::optional(loaded->records()) : std::nullopt;
        // Reached when the scenario's only record was already removed before the fault: the file
        // is gone, and another removal must report that rather than throw.
        if (!records) {
            QCOMPARE(int(ResultsFile::removeTestRecord(folder, 0, sampleRecord(1)).outcome),
                     int(ResultsFile::RemoveOutcome::FileAbsent));
            break;
        }
        // Also guards front() below, which is undefined on an empty vector.
        QVERIFY2(!records->empty(), "the old or the new records are there to remove");
        const auto result = ResultsFile::removeTestRecord(folder, 0, records->front());
        QCOMPARE(int(result.outcome), int(ResultsFile::RemoveOutcome::Removed));
        records->erase(records->begin());
        // Removing the last record must leave no results file at all, so the expectation becomes
        // nullopt and not an empty list.
        QCOMPARE(describeResults(folder), describe(records->empty() ? std::nullopt : records));
        QVERIFY(!readBytes(folder, ResultsFile::TemporaryFileName));
        break;
    }
    }
}

// Whether the data is the old one. A first append that did not finish may leave a file without
// records in place of none: nothing was stored before, so nothing is lost.
bool isOldData(const Course &course, Operation operation, const QString &data)
{
    const bool firstAppend = operation == Operation::Append && !course.oldBytes;
    return data == course.oldData
           || (firstAppend && data == describe(std::optional(std::vector<TestRecord>{})));
}

// The folder after a failed operation: the old data files, byte for byte, and no new file. A
// temporary file left by an earlier operation may be gone.
void checkOldFolder(const Course &course, Operation operation, const ExamData::DataFolderPath &folder)
{
    Snapshot now = takeSnapshot(folder);
    Snapshot old = course.oldFolder;
    // A temporary name is dropped from the expectation only if it is gone now. If the old leftover
    // is still there it must be unchanged, and a temporary file that was not there before makes
    // the comparison fail.
    for (const std::string &temporary :
         {std::string(ResultsFile::TemporaryFileName), QuestionBankFile::temporaryFileName(getpid())}) {
        if (!now.contains(QString::fromStdString(temporary)))
            old.remove(QString::fromStdString(temporary));
    }
    const QString dataFile = QLatin1String(dataFileName(operation));
    // Bytes behind the last record of an append are not part of the file's data.
    if (operation == Operation::Append && now.contains(dataFile)) {
        QVERIFY2(now.value(dataFile).startsWith(old.value(dataFile)), "the old records are byte-identical");
        // Taken out of both sides after the prefix check, so that the last comparison still covers
        // the other files exactly.
        now.remove(dataFile);
        old.remove(dataFile);
    }
    QCOMPARE(now, old);
}

} // namespace

// Qt Test runs initTestCase first, which learns the steps of each scenario from an undisturbed
// run; the data functions turn those steps into rows, and each row repeats the scenario in a new
// folder with a fault at one step. This relies on a scenario taking the same steps in the same
// order each time.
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
    void stepRows(bool crash);
    Course learn(const Scenario &scenario);

    std::vector<Course> m_courses;
    int m_failuresTried = 0;
    int m_crashesTried = 0;
};

Course FaultSweepTest::learn(const Scenario &scenario)
{
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    const char *dataFile = dataFileName(scenario.writes);
    scenario.prepare(folder);

    Course course;
    course.oldData = describeData(scenario.writes, folder);
    course.oldBytes = readBytes(folder, dataFile);
    course.oldFolder = takeSnapshot(folder);
    std::vector<std::optional<QByteArray>> before;
    {
        // The hook returns 0 so that the step goes ahead. It is set after prepare and removed
        // before the new data is described, so only steps of run are recorded.
        ScopedHook hook([&](Step step, const std::string &path) {
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
            // string. The bank's temporary name depends on the process id, so it gets a fixed
            // label to keep row names the same between runs.
            const std::string name = path.substr(path.rfind('/') + 1);
            course.steps.emplace_back(step, path == folder.native() ? "folder"
                                            : name == QuestionBankFile::temporaryFileName(getpid())
                                                ? "temporary bank"
                                                : name);
            // The final bytes are not known yet, so the file is kept as it is before each step and
            // compared afterwards. If the fourth of six steps puts the new bytes in place,
            // committed is false for the first four and true for the last two.
            before.push_back(readBytes(folder, dataFile));
            return 0;
        });
        scenario.run(folder);
    }
    course.newData = describeData(scenario.writes, folder);
    course.newBytes = readBytes(folder, dataFile);
    // Two absent files compare equal, so removing the only record counts as committed once the
    // file is gone.
    for (const auto &bytes : before)
        course.committed.push_back(bytes == course.newBytes);
    return course;
}

void FaultSweepTest::initTestCase()
{
    for (const Scenario &scenario : scenarios()) {
        m_courses.push_back(learn(scenario));
        // A scenario without steps would yield no rows and go untested; one whose old and new data
        // look alike could not show which of them a fault left behind.
        QVERIFY2(!m_courses.back().steps.empty(), scenario.name);
        QVERIFY2(m_courses.back().oldData != m_courses.back().newData, scenario.name);
    }
}

void FaultSweepTest::stepRows(bool crash)
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    for (std::size_t s = 0; s < scenarios().size(); ++s) {
        const auto &steps = m_courses[s].steps;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const auto &[step, file] = steps[k];
            std::vector<int> faults{crash ? CrashFault : EIO};
            if (!crash && isWrite(step))
                faults.push_back(ENOSPC);
            for (const int fault : faults) {
                // The name counts steps from 1, the step column from 0. strerrorname_np is a glibc
                // function that gives the symbol, such as EIO.
                const QByteArray name = QByteArray(scenarios()[s].name) + " / step "
                                        + QByteArray::number(int(k) + 1) + ' ' + stepName(step) + ' '
                                        + QByteArray::fromStdString(file) + " / "
                                        + (fault == CrashFault ? "crash" : strerrorname_np(fault));
                QTest::newRow(name.constData()) << int(s) << int(k) << fault;
            }
        }
    }
}

void FaultSweepTest::failingStep_data()
{
    stepRows(false);
}

void FaultSweepTest::failingStep()
{
    QFETCH(int, scenario);
    QFETCH(int, step);
    QFETCH(int, fault);
    const Scenario &current = scenarios()[static_cast<std::size_t>(scenario)];
    const Course &course = m_courses[static_cast<std::size_t>(scenario)];
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    current.prepare(folder);
    ++m_failuresTried;

    int calls = 0;
    std::optional<FileSystemError> failure;
    try {
        // Exactly one call fails. With step 2 the first two calls return 0, the third returns the
        // fault, and later ones, such as those of a cleanup, succeed again. The hook goes out of
        // scope during unwinding, so the checks below run without it.
        ScopedHook hook([&](Step, const std::string &) { return calls++ == step ? fault : 0; });
        current.run(folder);
    } catch (const FileSystemError &error) {
        failure = error;
    }
    QVERIFY2(failure, "the failed step reaches the caller as a FileSystemError");
    QCOMPARE(failure->error(), fault);
    QVERIFY2(std::strstr(failure->what(), failure->path().c_str()), failure->what());

    // A step can fail after the new data is in place. The caller still gets the error, but the
    // folder must then hold the new data and not the old.
    const bool committed = course.committed[static_cast<std::size_t>(step)];
    const std::optional<QByteArray> bytes = readBytes(folder, dataFileName(current.writes));
    if (committed) {
        QCOMPARE(describeData(current.writes, folder), course.newData);
        QCOMPARE(bytes, course.newBytes);
    } else {
        const QString data = describeData(current.writes, folder);
        QVERIFY2(isOldData(course, current.writes, data), qPrintable(data));
        checkOldFolder(course, current.writes, folder);
        // A failed check inside checkOldFolder returns only from that helper, so the test has to
        // stop here itself before the follow-up changes the folder.
        if (QTest::currentTestFailed())
            return;
    }
    checkFollowUp(current.writes, folder);
}

void FaultSweepTest::crashAtStep_data()
{
    stepRows(true);
}

void FaultSweepTest::crashAtStep()
{
    QFETCH(int, scenario);
    QFETCH(int, step);
    const Scenario &current = scenarios()[static_cast<std::size_t>(scenario)];
    const Course &course = m_courses[static_cast<std::size_t>(scenario)];
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    current.prepare(folder);
    ++m_crashesTried;

    // The child works in the parent's folder. It leaves through _exit, which runs no destructors
    // and flushes no stdio buffers, so its copy of dir is not torn down and buffered data is lost
    // as in a real crash.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int calls = 0;
        FileSteps::setHook([&](Step, const std::string &) {
            // The process ends before the chosen step is carried out; the steps before it have
            // taken effect.
            if (calls++ == step)
                _exit(CrashExitCode);
            return 0;
        });
        // An exception must not escape into the child's copy of the test runner. It ends in exit
        // code 0, which the parent rejects because the step was not reached.
        try {
            current.run(folder);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == CrashExitCode, "the child stopped at the step");

    const QString data = describeData(current.writes, folder);
    const std::optional<QByteArray> bytes = readBytes(folder, dataFileName(current.writes));
    // Either outcome is accepted, but whole: new data must match the new bytes exactly. Otherwise
    // a save or removal must have left the old bytes untouched, while an append may have left part
    // of its record behind them.
    if (data == course.newData) {
        QCOMPARE(bytes, course.newBytes);
    } else {
        QVERIFY2(isOldData(course, current.writes, data), qPrintable(data));
        if (current.writes != Operation::Append)
            QCOMPARE(bytes, course.oldBytes);
        else if (course.oldBytes)
            QVERIFY2(bytes && bytes->startsWith(*course.oldBytes), "the old records are byte-identical");
    }
    // Unlike after a failed step, leftover files are not compared here; the next operation has to
    // cope with whatever the child left.
    checkFollowUp(current.writes, folder);
}

void FaultSweepTest::cleanupTestCase()
{
    std::size_t steps = 0;
    for (const Course &course : m_courses)
        steps += course.steps.size();
    // Failures can outnumber steps because write steps have two faults: ten steps, four of them
    // writes, make fourteen failures and ten crashes when all rows run.
    qInfo("fault sweep: %zu steps of %zu scenarios; %d failures injected, %d crashes", steps,
          m_courses.size(), m_failuresTried, m_crashesTried);
}

QTEST_GUILESS_MAIN(FaultSweepTest)
#include "FaultSweepTest.moc"
