// The three windows on a hostile or unlucky data folder: a named pipe at a data file's name,
// memory running out in the data-files library, the results file locked by another program. Each
// window says why in a message instead of hanging or ending, and offers what it offers for any
// other failure.
#include "Robustness.h"

#include "EditorWindow.h"
#include "ExamOnFolder.h"
#include "ExamWindow.h"
#include "FakeClock.h"
#include "FakeMessages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "TestFolder.h"
#include "WindowDrivers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExamData;
using namespace Robustness;

namespace {

// Where a window meets the data file.
enum class Moment { ExamSignIn, ExamSummary, ResultorOpens, QuizsmithOpens, QuizsmithCloses };

enum class Hazard { Pipe, OutOfMemory };

// Messages whose questions first run a step of the test.
class ScriptedMessages : public FakeMessages {
public:
    explicit ScriptedMessages(bool answer)
        : FakeMessages(answer)
    {
    }
    bool ask(const QString &text) override
    {
        if (beforeAnswer)
            beforeAnswer();
        return FakeMessages::ask(text);
    }
    std::function<void()> beforeAnswer;
};

// A bank of one question whose first answer, the one preselected, is right.
std::vector<QuestionRecord> oneQuestion()
{
    return {QuestionRecord{"Which?", {"this", "that", "other", "none"}, 0}};
}

// An exam window on the folder, signed in and one Accept away from its summary.
class Exam {
public:
    Exam(const ExamData::DataFolderPath &folder, Messages &messages)
        : window(examOnFolder(folder, clock), clock, messages)
    {
        window.show();
    }

    void signIn() { ExamDriver(window).signIn(); }
    void accept() { ExamDriver(window).go()->click(); }
    QString state() { return ExamDriver(window).state(); }

    FakeClock clock;
    ExamWindow window;
};

// A hook under which the first file-system step on the file runs out of memory.
FileSteps::Hook outOfMemoryAt(const std::string &path)
{
    return [path](FileSteps::Step, const std::string &stepPath) -> int {
        if (stepPath.rfind(path, 0) == 0)
            throw std::bad_alloc();
        return 0;
    };
}

} // namespace

class HostileWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hazard_data();
    void hazard();
    void examRetriesWhileResultsAreLocked();
    void examResultWaitsForALostShare();
    void deletionWhileResultsAreLocked();
};

void HostileWindowsTest::initTestCase()
{
    // A window that waits on a pipe would hang the suite; this ends it as a failure instead.
    alarm(120);
}

void HostileWindowsTest::hazard_data()
{
    QTest::addColumn<int>("moment");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("hazard");
    QTest::addColumn<QString>("reason");
    const QString bank = QuestionBankFile::FileName;
    const QString results = ResultsFile::FileName;
    struct Kind {
        const char *name;
        Hazard what;
        QString reason;
    };
    for (const Kind &kind : {Kind{"named pipe", Hazard::Pipe, QStringLiteral("is a named pipe")},
                             Kind{"out of memory", Hazard::OutOfMemory,
                                  QStringLiteral("There is not enough memory to work on")}}) {
        const auto row = [&kind](const char *where, Moment moment, const QString &fileName) {
            QTest::addRow("%s, %s", where, kind.name)
                << int(moment) << fileName << int(kind.what) << kind.reason;
        };
        row("Questionnaire signing in", Moment::ExamSignIn, bank);
        row("Questionnaire recording the result", Moment::ExamSummary, results);
        row("Resultor opening on the results", Moment::ResultorOpens, results);
        row("Resultor opening on the bank", Moment::ResultorOpens, bank);
        row("Quizsmith opening", Moment::QuizsmithOpens, bank);
        if (kind.what == Hazard::OutOfMemory)
            row("Quizsmith saving", Moment::QuizsmithCloses, bank);
    }
}

// The window shows the reason and goes on: the sign-in stays open, the result's retry is offered,
// the viewer opens empty, the editor stays open.
void HostileWindowsTest::hazard()
{
    QFETCH(int, moment);
    QFETCH(QString, fileName);
    QFETCH(int, hazard);
    QFETCH(QString, reason);
    const auto when = static_cast<Moment>(moment);
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    const std::string path = folder.native() + "/" + fileName.toStdString();
    if (when == Moment::ExamSummary || when == Moment::QuizsmithCloses)
        QuestionBankFile::saveQuestionBank(folder, oneQuestion());
    const auto plant = [&] {
        if (static_cast<Hazard>(hazard) == Hazard::Pipe) {
            QVERIFY(unlink(path.c_str()) == 0 || errno == ENOENT);
            QCOMPARE(mkfifo(path.c_str(), 0600), 0);
        }
    };
    const FileSteps::Hook hook =
        static_cast<Hazard>(hazard) == Hazard::OutOfMemory ? outOfMemoryAt(path) : FileSteps::Hook();
    // Asked whether to keep its edits after a failed save, the editor is told yes.
    FakeMessages messages(when == Moment::QuizsmithCloses);

    switch (when) {
    case Moment::ExamSignIn: {
        plant();
        const ScopedHook scoped(hook);
        Exam exam(dir.dataFolder(), messages);
        exam.signIn();
        QCOMPARE(exam.state(), QStringLiteral("Go"));
        break;
    }
    case Moment::ExamSummary: {
        Exam exam(dir.dataFolder(), messages);
        exam.signIn();
        plant();
        const ScopedHook scoped(hook);
        exam.accept();
        QCOMPARE(exam.state(), QStringLiteral("Exit"));
        QCOMPARE(messages.asked.size(), 1);
        break;
    }
    case Moment::ResultorOpens: {
        plant();
        const ScopedHook scoped(hook);
        ResultsWindow window(dir.dataFolder(), messages);
        QCOMPARE(ResultsDriver(window).employeeBox()->count(), 0);
        break;
    }
    case Moment::QuizsmithOpens:
    case Moment::QuizsmithCloses: {
        if (when == Moment::QuizsmithOpens)
            plant();
        std::optional<ScopedHook> scoped;
        if (when == Moment::QuizsmithOpens)
            scoped.emplace(hook);
        EditorWindow window(dir.dataFolder(), messages);
        window.show();
        if (when == Moment::QuizsmithCloses) {
            scoped.emplace(hook);
            QVERIFY2(!window.close(), "the editor stays open with its edits");
        } else {
            QVERIFY(window.close());
        }
        break;
    }
    }
    const QStringList shown = messages.informed + messages.asked;
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().contains(reason) && shown.front().contains(QString::fromStdString(path)),
             qPrintable(shown.front()));
}

// The first try gives up on the lock and offers another; meanwhile the other program lets go, and
// the second try records the result.
void HostileWindowsTest::examRetriesWhileResultsAreLocked()
{
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    QuestionBankFile::saveQuestionBank(folder, oneQuestion());
    ResultsFile::appendTestRecord(folder, sampleRecord(1));
    LockWait wait;
    wait.limit = std::chrono::milliseconds(100);
    const ScopedLockWait scoped(wait);
    SharedLockHolder holder(folder.resultsFile());
    QVERIFY(holder.holding);
    ScriptedMessages messages(true);
    messages.beforeAnswer = [&holder] { holder.release(); };

    Exam exam(dir.dataFolder(), messages);
    exam.signIn();
    exam.accept();

    QCOMPARE(messages.asked.size(), 1);
    QVERIFY2(messages.asked.front().contains(QStringLiteral("is in use by another program")),
             qPrintable(messages.asked.front()));
    const auto records = ResultsFile::loadTestRecords(folder);
    QVERIFY(records);
    QCOMPARE(records->count(), 2);
    QCOMPARE(records->employeeNumber(1), 123456);
}

// The data folder is a share mounted over a folder that holds an old results file of its own; the
// share goes away during the exam. The summary does not append to the old file, which the share's
// return would hide again, but offers to try again; once the share is back, the result goes there.
void HostileWindowsTest::examResultWaitsForALostShare()
{
    TestFolder shareDir;
    TestFolder mountDir;
    const ExamData::DataFolderPath share = shareDir.dataFolder();
    const ExamData::DataFolderPath folder = mountDir.dataFolder();
    QuestionBankFile::saveQuestionBank(share, oneQuestion());
    ResultsFile::appendTestRecord(folder, sampleRecord(1));
    const QByteArray localResults = mountDir.read(QLatin1String(ResultsFile::FileName));
    if (mount(share.native().c_str(), folder.native().c_str(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP("this process may not mount");
    ScriptedMessages messages(true);
    messages.beforeAnswer = [&] {
        QVERIFY(mount(share.native().c_str(), folder.native().c_str(), nullptr, MS_BIND, nullptr) == 0);
    };

    Exam exam(mountDir.dataFolder(), messages);
    exam.signIn();
    QVERIFY(umount2(folder.native().c_str(), MNT_DETACH) == 0);
    exam.accept();
    QCOMPARE(messages.asked.size(), 1);
    QVERIFY(umount2(folder.native().c_str(), MNT_DETACH) == 0);

    QVERIFY2(messages.asked.front().contains(mountDir.path()), qPrintable(messages.asked.front()));
    QCOMPARE(mountDir.read(QLatin1String(ResultsFile::FileName)), localResults);
    const auto records = ResultsFile::loadTestRecords(share);
    QVERIFY(records);
    QCOMPARE(records->count(), 1);
    QCOMPARE(records->employeeNumber(0), 123456);
}

// The deletion gives up on the lock with the reason; the file and the lists keep every record.
void HostileWindowsTest::deletionWhileResultsAreLocked()
{
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    for (int number = 1; number <= 2; ++number)
        ResultsFile::appendTestRecord(folder, sampleRecord(number));
    const Snapshot old = takeSnapshot(folder);
    LockWait wait;
    wait.limit = std::chrono::milliseconds(100);
    const ScopedLockWait scoped(wait);
    FakeMessages messages(true);
    ResultsWindow window(dir.dataFolder(), messages);
    SharedLockHolder holder(folder.resultsFile());
    QVERIFY(holder.holding);

    ResultsDriver(window).deleteRecord()->click();

    QCOMPARE(messages.informed.size(), 1);
    QVERIFY2(messages.informed.front().contains(QStringLiteral("is in use by another program")),
             qPrintable(messages.informed.front()));
    QCOMPARE(takeSnapshot(folder), old);
    QCOMPARE(ResultsDriver(window).employeeBox()->count(), 2);
}

QTEST_MAIN(HostileWindowsTest)
#include "HostileWindowsTest.moc"
