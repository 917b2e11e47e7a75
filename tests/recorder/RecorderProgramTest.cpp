#include "RecorderClock.h"
#include "RecorderInstallation.h"
#include "SystemDate.h"

#include "DataFileError.h"
#include "LockWait.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Milliseconds allowed for each single wait, not for a whole test.
constexpr int Wait = 10'000;

// Today as the recorder writes it: in the installation's own pattern.
QByteArray todayOfTheInstallation()
{
    return QByteArray::fromStdString(
        ExamRecorder::RecorderClock(ExamRecorder::SystemDate::pattern()).todayText());
}

// The recorder on pipes of the test's own, so that the test can close the end that reads its
// replies (a caller that takes none), or start it with its standard output closed, or open for
// reading only, as the system's loader leaves a closed one of a program with privileges.
class PipedRecorder {
public:
    enum class Output { Piped, Closed, ReadOnly };
    PipedRecorder(const RecorderInstallation &installation, Output output)
    {
        int requests[2];
        int replies[2];
        if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0)
            qFatal("no pipes");
        const QByteArray program = QFile::encodeName(installation.program());
        m_process = ::fork();
        if (m_process == 0) {
            ::dup2(requests[0], STDIN_FILENO);
            if (output == Output::Piped)
                ::dup2(replies[1], STDOUT_FILENO);
            else
                ::close(STDOUT_FILENO);
            if (output == Output::ReadOnly && ::open("/dev/null", O_RDONLY) != STDOUT_FILENO)
                ::_exit(126);
            ::execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        m_requests = requests[1];
        m_replies = replies[0];
    }
    ~PipedRecorder()
    {
        closeRequests();
        closeReplies();
        if (m_process > 0 && exitStatus() < 0)
            ::kill(m_process, SIGKILL);
    }

    bool send(const QByteArray &line) { return ::write(m_requests, line.data(), line.size()) == line.size(); }
    QByteArray reply()
    {
        QByteArray line;
        char c = 0;
        pollfd ready{m_replies, POLLIN, 0};
        while (::poll(&ready, 1, Wait) > 0 && ::read(m_replies, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void closeRequests()
    {
        if (m_requests >= 0)
            ::close(m_requests);
        m_requests = -1;
    }
    void closeReplies()
    {
        if (m_replies >= 0)
            ::close(m_replies);
        m_replies = -1;
    }
    // The exit status once it has ended within the wait; -1 when it has not.
    int exitStatus()
    {
        for (int waited = 0; waited < Wait; waited += 10) {
            int status = 0;
            if (::waitpid(m_process, &status, WNOHANG) == m_process) {
                m_process = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            QTest::qSleep(10);
        }
        return -1;
    }

private:
    pid_t m_process = -1;
    int m_requests = -1;
    int m_replies = -1;
};

// The requests of a whole exam on RecorderInstallation's two questions, the first answered wrongly.
const QByteArray WholeExam = "begin\t000042\tAnn\tLee\nanswer\t0\t2\ncontinue\t0\nanswer\t1\t3\nrecord\n";

// The recorder running, with the caller's environment full of what could sway it, and what the
// caller does to the process it starts (`beforeStart`, run in the child before the recorder).
class Recorder {
public:
    explicit Recorder(const RecorderInstallation &installation, const std::function<void()> &beforeStart = {})
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Etc/GMT+12"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("LC_TIME"), QStringLiteral("de_DE.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral("/nonexistent"));
        m_process.setProcessEnvironment(environment);
        if (beforeStart)
            m_process.setChildProcessModifier(beforeStart);
        m_process.start(installation.program(), {});
    }
    ~Recorder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(Wait))
            m_process.kill();
    }

    QByteArray ask(const QByteArray &line)
    {
        m_process.write(line + '\n');
        // Output may arrive in pieces, so the loop waits until a whole line is there. If nothing
        // comes, the recorder's error text is returned as the reply, and the failed comparison
        // then prints it.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(Wait))
                return "(no reply; the recorder said: " + m_process.readAllStandardError() + ")";
        }
        return m_process.readLine().chopped(1);
    }

    // The recorder's own view of itself: a line of /proc/PID/status such as "SigBlk".
    QByteArray status(const QByteArray &field) const
    {
        QFile file(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed();
        }
        return {};
    }

    QProcess m_process;
};

// What a caller sets before it starts the recorder: a limit lower than a sitting needs.
void lowerLimit(int resource, rlim_t value)
{
    const struct rlimit limit {
        value, value
    };
    ::setrlimit(resource, &limit);
}

// A share mounted over a folder for the lifetime of the object, when this process may mount.
class BindMount {
public:
    BindMount(const QString &share, const QString &onto)
        : m_onto(QFile::encodeName(onto).toStdString())
        , mounted(::mount(QFile::encodeName(share).constData(), m_onto.c_str(), nullptr, MS_BIND, nullptr)
                  == 0)
    {
    }
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;
    ~BindMount() { lazilyUnmount(); }

    bool lazilyUnmount()
    {
        return mounted && ::umount2(m_onto.c_str(), MNT_DETACH) == 0 && !(mounted = false);
    }

private:
    const std::string m_onto;

public:
    bool mounted;
};

} // namespace

class RecorderProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void examThroughThePipe();
    void tooLongRequest();
    void sittingKeptWhenTheCallerGoes_data();
    void sittingKeptWhenTheCallerGoes();
    void sittingKeptWhenTheRepliesGoNowhere_data();
    void sittingKeptWhenTheRepliesGoNowhere();
    void noRoomBeforeTheFirstQuestion();
    void refusesToRun_data();
    void refusesToRun();
    void startsApartFromItsCaller();
    void leadsItsProcessGroup();
    void stalledCallerLocksNobodyOut();
    void resultWaitsForALostShare();
};

void RecorderProgramTest::initTestCase()
{
    // The date the test expects is the machine's, as the recorder's is.
    qunsetenv("TZ");
    // A recorder that has ended makes the test's next request fail rather than end the test.
    std::signal(SIGPIPE, SIG_IGN);
}

// A whole exam: the recorder times it without the pause on the correct answer, takes its date
// from the machine whatever the caller's environment says, and stores the result once.
void RecorderProgramTest::examThroughThePipe()
{
    const RecorderInstallation installation;
    Recorder recorder(installation);
    QElapsedTimer wall;
    wall.start();
    QCOMPARE(recorder.ask("begin\t000042\tAnn\tLee"), QByteArray("question\t0\t2\tFirst?\ta\tb\tc\td"));
    QVERIFY(recorder.ask("answer\t0\t2").startsWith("wrong\t0\t"));
    QTest::qWait(400);
    QCOMPARE(recorder.ask("continue\t0"), QByteArray("question\t1\t2\tSecond?\te\tf\tg\th"));
    const QByteArray summary = recorder.ask("answer\t1\t3");
    const qint64 elapsed = wall.elapsed();
    QVERIFY2(summary.startsWith("summary\t"), summary.constData());
    const QByteArray today = todayOfTheInstallation();
    QCOMPARE(recorder.ask("record"), "recorded\t" + today);

    const std::vector<ExamData::TestRecord> stored = installation.stored();
    QCOMPARE(stored.size(), std::size_t(1));
    const ExamData::TestRecord &result = stored.front();
    QCOMPARE(result.employeeNumber, 42);
    QCOMPARE(QByteArray::fromStdString(result.finishDate), today);
    QCOMPARE(result.wrongQuestions, std::vector<std::int16_t>{0});
    QCOMPARE(QByteArray::number(result.totalTime), summary.mid(8));
    QVERIFY2(result.totalTime >= 0 && result.totalTime <= elapsed - 400,
             qPrintable(QStringLiteral("%1 ms of %2").arg(result.totalTime).arg(elapsed)));
}

// The recorder reads no line beyond its limit: it says so and ends.
void RecorderProgramTest::tooLongRequest()
{
    const RecorderInstallation installation;
    Recorder recorder(installation);
    QCOMPARE(recorder.ask("begin\t" + QByteArray(8000, '1')).left(8), QByteArray("refused\t"));
    // The recorder has to end by itself, as its input is still open here.
    QVERIFY(recorder.m_process.waitForFinished(Wait));
    QVERIFY(recorder.m_process.exitCode() != 0);
}

void RecorderProgramTest::sittingKeptWhenTheCallerGoes_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("the pipe closes") << "close";
    QTest::newRow("a request too long") << "too long";
    QTest::newRow("told to stop with SIGTERM") << "SIGTERM";
    QTest::newRow("told to stop with SIGHUP") << "SIGHUP";
    QTest::newRow("told to stop with SIGINT") << "SIGINT";
}

// Once a question has been handed out, the sitting ends in a record whatever its caller does: one
// that goes after a wrong answer leaves that answer and the question not yet seen wrong, with the
// time so far, and refused requests on the way do not discard it.
void RecorderProgramTest::sittingKeptWhenTheCallerGoes()
{
    QFETCH(QString, how);

    const RecorderInstallation installation;
    Recorder recorder(installation);
    QCOMPARE(recorder.ask("begin\t000042\tAnn\tLee"), QByteArray("question\t0\t2\tFirst?\ta\tb\tc\td"));
    QCOMPARE(recorder.ask("record").left(8), QByteArray("refused\t"));
    QVERIFY(recorder.ask("answer\t0\t2").startsWith("wrong\t0\t"));
    QVERIFY(installation.stored().empty());
    if (how == QLatin1String("close"))
        recorder.m_process.closeWriteChannel();
    else if (how == QLatin1String("too long"))
        QCOMPARE(recorder.ask(QByteArray(8000, 'a')).left(8), QByteArray("refused\t"));
    else
        ::kill(static_cast<pid_t>(recorder.m_process.processId()), how == QLatin1String("SIGTERM")  ? SIGTERM
                                                                   : how == QLatin1String("SIGHUP") ? SIGHUP
                                                                                                    : SIGINT);
    QVERIFY(recorder.m_process.waitForFinished(Wait));
    QCOMPARE(recorder.m_process.exitStatus(), QProcess::NormalExit);

    const std::vector<ExamData::TestRecord> stored = installation.stored();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored.front().employeeNumber, 42);
    QCOMPARE(stored.front().wrongQuestions, (std::vector<std::int16_t>{0, 1}));
    QCOMPARE(QByteArray::fromStdString(stored.front().finishDate), todayOfTheInstallation());
    QVERIFY(stored.front().totalTime >= 0 && stored.front().totalTime < Wait);
}

void RecorderProgramTest::sittingKeptWhenTheRepliesGoNowhere_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<QList<int>>("wrong");

    // The first answer is right, the second wrong: a sitting that runs to its end has question 2
    // wrong; one whose first question never reaches the caller has both.
    QTest::newRow("the caller stops reading the replies")
        << int(PipedRecorder::Output::Piped) << QList<int>{1};
    QTest::newRow("started with its standard output closed")
        << int(PipedRecorder::Output::Closed) << QList<int>{1};
    // As the system's loader leaves it for a program with privileges whose caller closed it: the
    // recorder puts it on /dev/null for writing.
    QTest::newRow("standard output open for reading only")
        << int(PipedRecorder::Output::ReadOnly) << QList<int>{1};
}

// A reply that cannot be written is the caller gone: the sitting is kept. A closed standard output,
// or one open for reading only, is one to nowhere: the sitting runs to its end.
void RecorderProgramTest::sittingKeptWhenTheRepliesGoNowhere()
{
    QFETCH(int, output);
    QFETCH(QList<int>, wrong);

    const RecorderInstallation installation;
    const auto how = PipedRecorder::Output(output);
    PipedRecorder recorder(installation, how);
    QVERIFY(recorder.send("begin\t000042\tAnn\tLee\n"));
    if (how == PipedRecorder::Output::Piped) {
        QCOMPARE(recorder.reply(), QByteArray("question\t0\t2\tFirst?\ta\tb\tc\td"));
        recorder.closeReplies();
    }
    QVERIFY(recorder.send("answer\t0\t0\n"));
    if (how != PipedRecorder::Output::Piped)
        QVERIFY(recorder.send("answer\t1\t0\n"));
    if (how != PipedRecorder::Output::Piped)
        recorder.closeRequests();
    QVERIFY(recorder.exitStatus() >= 0);

    const std::vector<ExamData::TestRecord> stored = installation.stored();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(QList<int>(stored.front().wrongQuestions.begin(), stored.front().wrongQuestions.end()), wrong);
}

// The examinee is told before the first question that the results file is full, not at the summary.
void RecorderProgramTest::noRoomBeforeTheFirstQuestion()
{
    const RecorderInstallation installation;
    // 32,767 records of zeros: employee 0 with empty texts, time 0 and no wrong answers, 13 bytes each.
    QByteArray full(2 + 13 * ExamData::MaxTestRecordCount, '\0');
    full[0] = '\xff';
    full[1] = '\x7f';
    QFile file(installation.data() + QStringLiteral("/teststaken.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(full) == full.size());
    file.close();
    QVERIFY(RecorderInstallation::setMode(file.fileName(), 0660));

    Recorder recorder(installation);
    const QByteArray reply = recorder.ask("begin\t000042\tAnn\tLee");
    QVERIFY2(reply.startsWith(
                 "not-begun\tnone\tThe exam cannot start, because there is no room for your result: "),
             reply.constData());
    QVERIFY(reply.contains("is full"));
    QCOMPARE(recorder.ask("answer\t0\t0").left(8), QByteArray("refused\t"));
    recorder.m_process.closeWriteChannel();
    QVERIFY(recorder.m_process.waitForFinished(Wait));
    QCOMPARE(file.size(), qint64(full.size()));
}

void RecorderProgramTest::refusesToRun_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no setting") << "no setting"
                                << "data-folder does not exist";
    QTest::newRow("a setting its group may change") << "setting 0664"
                                                    << "users other than root can change it";
    QTest::newRow("a folder its group may change") << "programs 0775"
                                                   << "can be changed by its group";
    QTest::newRow("a data folder every user may change") << "data 0777"
                                                         << "can be changed by every user";
    QTest::newRow("a folder above the data folder every user may change")
        << "shared 0777"
        << "shared can be changed by every user";
    QTest::newRow("a data folder that is not there") << "no data"
                                                     << "data-gone cannot be used";
    QTest::newRow("a data folder every user may list")
        << "data 02775"
        << "data can be read or listed by every user (mode 2775)";
    QTest::newRow("a bank every user may read") << "bank 0664"
                                                << "questions.dat is open to every user (mode 0664)";
    QTest::newRow("a low limit of the file size") << "limit of the file size"
                                                  << "its limit of file size (RLIMIT_FSIZE) is 4096 bytes";
    QTest::newRow("a limit of processor time") << "limit of processor time"
                                               << "its limit of processor time (RLIMIT_CPU) is 3600 seconds";
    QTest::newRow("few descriptors") << "limit of descriptors"
                                     << "its limit of open descriptors (RLIMIT_NOFILE) is 8 descriptors";
}

// The recorder works for nobody when its installation could be changed by somebody else.
void RecorderProgramTest::refusesToRun()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);

    const RecorderInstallation installation;
    const QStringList words = change.split(QLatin1Char(' '));
    QProcess recorder;
    if (change == QStringLiteral("limit of the file size"))
        recorder.setChildProcessModifier([] { lowerLimit(RLIMIT_FSIZE, 4096); });
    else if (change == QStringLiteral("limit of processor time"))
        recorder.setChildProcessModifier([] { lowerLimit(RLIMIT_CPU, 3600); });
    else if (change == QStringLiteral("limit of descriptors"))
        recorder.setChildProcessModifier([] { lowerLimit(RLIMIT_NOFILE, 8); });
    else if (change == QStringLiteral("no setting"))
        QVERIFY(QFile::remove(installation.setting()));
    else if (change == QStringLiteral("no data"))
        installation.writeSetting(installation.data() + QStringLiteral("-gone"));
    else if (words[0] == QStringLiteral("setting"))
        QVERIFY(RecorderInstallation::setMode(installation.setting(), words[1].toInt(nullptr, 8)));
    else if (words[0] == QStringLiteral("programs"))
        QVERIFY(RecorderInstallation::setMode(installation.programs(), words[1].toInt(nullptr, 8)));
    else if (words[0] == QStringLiteral("data"))
        QVERIFY(RecorderInstallation::setMode(installation.data(), words[1].toInt(nullptr, 8)));
    else if (words[0] == QStringLiteral("bank"))
        QVERIFY(RecorderInstallation::setMode(installation.data() + QStringLiteral("/questions.dat"),
                                              words[1].toInt(nullptr, 8)));
    else
        QVERIFY(RecorderInstallation::setMode(installation.shared(), words[1].toInt(nullptr, 8)));

    recorder.start(installation.program(), {});
    recorder.write("begin\t000042\tAnn\tLee\n");
    recorder.closeWriteChannel();
    QVERIFY(recorder.waitForFinished(Wait));
    QVERIFY(recorder.exitCode() != 0);
    QCOMPARE(recorder.readAllStandardOutput(), QByteArray());
    const QString said = QString::fromLocal8Bit(recorder.readAllStandardError());
    QVERIFY2(said.startsWith(QStringLiteral("exam-recorder does not run, because")) && said.contains(reason),
             qPrintable(said));
    QVERIFY(installation.stored().empty());
}

// Whatever the caller left to the process it starts, the recorder keeps none of it: it runs in a
// session of its own (no terminal's signals reach it), holds none of the caller's descriptors
// beyond the standard three, and no signal is blocked or ignored but those it ignores itself.
void RecorderProgramTest::startsApartFromItsCaller()
{
    const RecorderInstallation installation;
    int inherited[2] = {-1, -1};
    QVERIFY(::pipe(inherited) == 0);
    Recorder recorder(installation, [&inherited] {
        ::dup2(inherited[1], 9);
        sigset_t blocked;
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        std::signal(SIGHUP, SIG_IGN);
    });
    ::close(inherited[1]);
    QVERIFY(recorder.ask("begin\t000042\tAnn\tLee").startsWith("question\t0\t"));

    const pid_t process = static_cast<pid_t>(recorder.m_process.processId());
    QCOMPARE(::getsid(process), process);
    // The recorder holds its stop signals outside its wait for the next request, to take them at
    // one point; in that wait it has the mask it was left with, which must not be the caller's.
    QTRY_COMPARE(recorder.status("SigBlk"), QByteArray("0000000000000000"));
    if (::geteuid() == 0) { // the recorder's descriptors are root's to list, as it may not be traced
        const QDir folder(QStringLiteral("/proc/%1/fd").arg(process));
        const QStringList descriptors = folder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        QStringList opened; // what each descriptor is, for a failure to show
        for (const QString &descriptor : descriptors)
            opened << descriptor + QStringLiteral(" -> ") + QFile::symLinkTarget(folder.filePath(descriptor));
        QVERIFY2(descriptors == (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}),
                 qPrintable(opened.join(QStringLiteral(", "))));
    }
    const quint64 ignored = recorder.status("SigIgn").toULongLong(nullptr, 16);
    QCOMPARE(ignored, (quint64{1} << (SIGPIPE - 1)) | (quint64{1} << (SIGXFSZ - 1)));
    char byte = 0;
    QCOMPARE(::read(inherited[0], &byte, 1), ssize_t(0)); // no writer is left: the recorder closed its copy
    ::close(inherited[0]);
}

// Started as the leader of a process group, which cannot start a session, the recorder hands the
// exam to a child of its own in a session of its own and ends as the child does.
void RecorderProgramTest::leadsItsProcessGroup()
{
    const RecorderInstallation installation;
    Recorder recorder(installation, [] { ::setpgid(0, 0); });
    QVERIFY(recorder.ask("begin\t000042\tAnn\tLee").startsWith("question\t0\t"));
    const qint64 process = recorder.m_process.processId();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(process));
    QVERIFY(children.open(QIODevice::ReadOnly));
    const pid_t child = children.readAll().trimmed().toInt();
    QVERIFY(child > 0);
    QCOMPARE(::getsid(child), child);
    recorder.m_process.write("answer\t0\t0\nanswer\t1\t3\nrecord\n");
    recorder.m_process.closeWriteChannel();
    QVERIFY(recorder.m_process.waitForFinished(Wait));
    QCOMPARE(recorder.m_process.exitCode(), 0);
    QCOMPARE(installation.stored().size(), std::size_t(1));
}

// The recorder holds the results file's lock only while it appends: a caller that stops reading
// its replies, so that the recorder waits to write one, keeps nobody else from appending.
void RecorderProgramTest::stalledCallerLocksNobodyOut()
{
    const RecorderInstallation installation;
    int unread[2] = {-1, -1};
    QVERIFY(::pipe(unread) == 0);
    Recorder recorder(installation, [&unread] { ::dup2(unread[1], STDOUT_FILENO); });
    ::close(unread[1]);
    QByteArray flood = WholeExam;
    for (int request = 0; request < 4000; ++request)
        flood += "record\n";
    recorder.m_process.write(flood);
    QVERIFY(recorder.m_process.waitForBytesWritten(Wait));
    QTRY_COMPARE_WITH_TIMEOUT(installation.stored().size(), std::size_t(1), Wait);
    // The pipe is full: it holds 64 KiB in pages of replies, less what the last reply of each page
    // did not fit into; the replies stop coming while the recorder waits to write one.
    const auto unreadBytes = [&unread] {
        int waiting = 0;
        return ::ioctl(unread[0], FIONREAD, &waiting) == 0 ? waiting : -1;
    };
    int waiting = -1;
    QTRY_VERIFY_WITH_TIMEOUT(std::exchange(waiting, unreadBytes()) == waiting && waiting > 65536 / 2, Wait);

    ExamData::LockWait wait;
    wait.limit = std::chrono::milliseconds(200);
    ExamData::setLockWait(wait);
    ExamData::ResultsFile::appendTestRecord(installation.dataFolder(),
                                            ExamData::TestRecord{7, "Bo", "Ek", "x", 1, {}});
    QCOMPARE(installation.stored().size(), std::size_t(2));
    ::close(unread[0]);
}

// The data folder is a share mounted over a folder that holds a results file of its own, and the
// share goes away during the exam: the recorder does not append to the file the share hid, and
// records the result once the share is back.
void RecorderProgramTest::resultWaitsForALostShare()
{
    const RecorderInstallation installation;
    const TestFolder shareBase;
    const QString share = shareBase.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkdir(share) && RecorderInstallation::setMode(share, 02770));
    ExamData::QuestionBankFile::saveQuestionBank(
        ExamData::DataFolderPath(QFile::encodeName(share).toStdString()),
        RecorderInstallation::twoQuestions());
    ExamData::ResultsFile::appendTestRecord(installation.dataFolder(),
                                            ExamData::TestRecord{7, "Bo", "Ek", "x", 1, {}});
    const std::vector<ExamData::TestRecord> local = installation.stored();
    BindMount mount(share, installation.data());
    if (!mount.mounted)
        QSKIP("this process may not mount");

    Recorder recorder(installation);
    QVERIFY(recorder.ask("begin\t000042\tAnn\tLee").startsWith("question\t0\t"));
    QVERIFY(recorder.ask("answer\t0\t0").startsWith("question\t1\t"));
    QVERIFY(recorder.ask("answer\t1\t3").startsWith("summary\t"));
    QVERIFY(mount.lazilyUnmount());
    const QByteArray failed = recorder.ask("record");
    QVERIFY2(failed.startsWith("not-recorded\t"), failed.constData());
    QCOMPARE(installation.stored(), local);

    BindMount back(share, installation.data());
    QVERIFY(back.mounted);
    QVERIFY(recorder.ask("record").startsWith("recorded\t"));
    QCOMPARE(installation.stored().size(), std::size_t(1));
    QCOMPARE(installation.stored().front().employeeNumber, 42);
    QVERIFY(back.lazilyUnmount());
    QCOMPARE(installation.stored(), local);
}

QTEST_GUILESS_MAIN(RecorderProgramTest)
#include "RecorderProgramTest.moc"
