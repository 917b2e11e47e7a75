#include "RecorderClock.h"
#include "RecorderInstallation.h"
#include "SystemDate.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// The recorder running, with the caller's environment full of what could sway it.
class Recorder {
public:
    explicit Recorder(const RecorderInstallation &installation)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Etc/GMT+12"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("LC_TIME"), QStringLiteral("de_DE.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral("/nonexistent"));
        m_process.setProcessEnvironment(environment);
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

    QProcess m_process;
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
    QTest::newRow("standard output open for reading only")
        << int(PipedRecorder::Output::ReadOnly) << QList<int>{0, 1};
}

// A reply that cannot be written is the caller gone: the sitting is kept. A closed standard output
// is one to nowhere: the sitting runs to its end.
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
    // Where the first reply cannot be written the recorder ends at once; answers would meet no reader.
    if (how != PipedRecorder::Output::ReadOnly)
        QVERIFY(recorder.send("answer\t0\t0\n"));
    if (how == PipedRecorder::Output::Closed)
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
}

// The recorder works for nobody when its installation could be changed by somebody else.
void RecorderProgramTest::refusesToRun()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);

    const RecorderInstallation installation;
    const QStringList words = change.split(QLatin1Char(' '));
    if (change == QStringLiteral("no setting"))
        QVERIFY(QFile::remove(installation.setting()));
    else if (change == QStringLiteral("no data"))
        installation.writeSetting(installation.data() + QStringLiteral("-gone"));
    else if (words[0] == QStringLiteral("setting"))
        QVERIFY(RecorderInstallation::setMode(installation.setting(), words[1].toInt(nullptr, 8)));
    else if (words[0] == QStringLiteral("programs"))
        QVERIFY(RecorderInstallation::setMode(installation.programs(), words[1].toInt(nullptr, 8)));
    else if (words[0] == QStringLiteral("data"))
        QVERIFY(RecorderInstallation::setMode(installation.data(), words[1].toInt(nullptr, 8)));
    else
        QVERIFY(RecorderInstallation::setMode(installation.shared(), words[1].toInt(nullptr, 8)));

    QProcess recorder;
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

QTEST_GUILESS_MAIN(RecorderProgramTest)
#include "RecorderProgramTest.moc"
