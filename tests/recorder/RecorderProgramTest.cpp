#include "RecorderInstallation.h"

#include "DataFileError.h"
#include "LockWait.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int Wait = 10'000;

// The requests of a whole exam on RecorderInstallation's two questions, the first answered wrongly.
const QByteArray WholeExam =
    "begin\t000042\tAnn\tLee\tyyyy-MM-dd\nanswer\t0\t2\ncontinue\t0\nanswer\t1\t3\nrecord\n";

// The recorder running, with the caller's environment full of what could sway it, and what the
// caller does to the process it starts (`beforeStart`, run in the child before the recorder).
class Recorder {
public:
    explicit Recorder(const RecorderInstallation &installation, const std::function<void()> &beforeStart = {})
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Etc/GMT+12"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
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
    void refusesToRun_data();
    void refusesToRun();
    void startsApartFromItsCaller();
    void leadsItsProcessGroup();
    void recordsWithStandardOutputClosed_data();
    void recordsWithStandardOutputClosed();
    void stalledCallerLocksNobodyOut();
    void resultWaitsForALostShare();
};

void RecorderProgramTest::initTestCase()
{
    // The date the test expects is the machine's, as the recorder's is.
    qunsetenv("TZ");
}

// A whole exam: the recorder times it without the pause on the correct answer, takes its date
// from the machine whatever the caller's environment says, and stores the result once.
void RecorderProgramTest::examThroughThePipe()
{
    const RecorderInstallation installation;
    Recorder recorder(installation);
    QElapsedTimer wall;
    wall.start();
    QCOMPARE(recorder.ask("begin\t000042\tAnn\tLee\tyyyy-MM-dd"),
             QByteArray("question\t0\t2\tFirst?\ta\tb\tc\td"));
    QVERIFY(recorder.ask("answer\t0\t2").startsWith("wrong\t0\t"));
    QTest::qWait(400);
    QCOMPARE(recorder.ask("continue\t0"), QByteArray("question\t1\t2\tSecond?\te\tf\tg\th"));
    const QByteArray summary = recorder.ask("answer\t1\t3");
    const qint64 elapsed = wall.elapsed();
    QVERIFY2(summary.startsWith("summary\t"), summary.constData());
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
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
    QVERIFY(recorder.m_process.waitForFinished(Wait));
    QVERIFY(recorder.m_process.exitCode() != 0);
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
    recorder.write("begin\t000042\tAnn\tLee\tyyyy-MM-dd\n");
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
    QVERIFY(recorder.ask("begin\t000042\tAnn\tLee\tyyyy-MM-dd").startsWith("question\t0\t"));

    const pid_t process = static_cast<pid_t>(recorder.m_process.processId());
    QCOMPARE(::getsid(process), process);
    if (::geteuid() == 0) { // the recorder's descriptors are root's to list, as it may not be traced
        const QStringList descriptors = QDir(QStringLiteral("/proc/%1/fd").arg(process))
                                            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        QCOMPARE(descriptors, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    }
    QCOMPARE(recorder.status("SigBlk"), QByteArray("0000000000000000"));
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
    QVERIFY(recorder.ask("begin\t000042\tAnn\tLee\tyyyy-MM-dd").startsWith("question\t0\t"));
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

void RecorderProgramTest::recordsWithStandardOutputClosed_data()
{
    QTest::addColumn<bool>("openForReading");

    QTest::newRow("closed") << false;
    // As the system's loader leaves it for a set-id program whose caller closed it.
    QTest::newRow("on /dev/null for reading only") << true;
}

// A caller that closed its standard output gets no replies, but the recorder does not end at the
// first one: it put that descriptor on /dev/null for writing, and the exam is recorded.
void RecorderProgramTest::recordsWithStandardOutputClosed()
{
    QFETCH(bool, openForReading);
    const RecorderInstallation installation;
    QProcess recorder;
    recorder.setChildProcessModifier([openForReading] {
        ::close(STDOUT_FILENO);
        if (openForReading)
            ::open("/dev/null", O_RDONLY);
    });
    recorder.start(installation.program(), {});
    recorder.write(WholeExam);
    recorder.closeWriteChannel();
    QVERIFY(recorder.waitForFinished(Wait));
    QCOMPARE(recorder.exitCode(), 0);
    QCOMPARE(recorder.readAllStandardError(), QByteArray());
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
    // The pipe is full (it holds 64 KiB, less what a whole reply would not fit into): the recorder
    // waits to write a reply.
    int waiting = 0;
    QTRY_VERIFY_WITH_TIMEOUT(::ioctl(unread[0], FIONREAD, &waiting) == 0 && waiting > 65536 - 4096, Wait);

    ExamData::LockWait wait;
    wait.limit = std::chrono::milliseconds(200);
    ExamData::setLockWait(wait);
    ExamData::ResultsFile::appendTestRecord(installation.nativeData(),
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
    ExamData::QuestionBankFile::saveQuestionBank(QFile::encodeName(share).toStdString(),
                                                 RecorderInstallation::twoQuestions());
    ExamData::ResultsFile::appendTestRecord(installation.nativeData(),
                                            ExamData::TestRecord{7, "Bo", "Ek", "x", 1, {}});
    const std::vector<ExamData::TestRecord> local = installation.stored();
    BindMount mount(share, installation.data());
    if (!mount.mounted)
        QSKIP("this process may not mount");

    Recorder recorder(installation);
    QVERIFY(recorder.ask("begin\t000042\tAnn\tLee\tyyyy-MM-dd").startsWith("question\t0\t"));
    QVERIFY(recorder.ask("answer\t0\t0").startsWith("question\t1\t"));
    QVERIFY(recorder.ask("answer\t1\t3").startsWith("summary\t"));
    QVERIFY(mount.lazilyUnmount());
    const QByteArray failed = recorder.ask("record");
    QVERIFY2(failed.startsWith("failed\tresults\t"), failed.constData());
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
