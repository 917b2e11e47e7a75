/*
 * Starts the installed recorder as a process of its own and talks to it as a caller would, one
 * line of tab-separated fields each way. The helper Recorder keeps the process and pairs each
 * request with its reply, while RecorderInstallation supplies the program, its setting and its
 * data folder. One test runs an exam to its stored result, one sends a line beyond the limit, and
 * the last spoils the installation in several ways and expects the program to refuse to work.
 */
#include "RecorderInstallation.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace {

// Milliseconds allowed for each single wait, not for a whole test.
constexpr int Wait = 10'000;

// The recorder running, with the caller's environment full of what could sway it.
class Recorder {
public:
    explicit Recorder(const RecorderInstallation &installation)
    {
        // The environment starts empty and holds just these three variables, so nothing of the
        // test's own environment reaches the recorder.
        QProcessEnvironment environment;
        // The sign is reversed in such zone names: this one lies 12 hours behind UTC. At 09:00 UTC
        // on the 4th it is still 21:00 on the 3rd there, so a recorder that followed the variable
        // could write the wrong day.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Etc/GMT+12"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral("/nonexistent"));
        m_process.setProcessEnvironment(environment);
        m_process.start(installation.program(), {});
    }
    ~Recorder()
    {
        // Closing the channel gives the recorder the end of its input, on which it can finish by
        // itself; kill is for one that does not. If the process has ended before, the wait returns
        // false at once and kill finds nothing to end.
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

    QProcess m_process;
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
};

// Qt Test calls this once before the other tests.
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
    // Declared after the installation and so destroyed before it: the process is ended while the
    // installation object still exists.
    Recorder recorder(installation);
    QElapsedTimer wall;
    // Started before the first request and read after the summary, so the recorder's own time must
    // lie within it.
    wall.start();
    QCOMPARE(recorder.ask("begin\t000042\tAnn\tLee\tyyyy-MM-dd"),
             QByteArray("question\t0\t2\tFirst?\ta\tb\tc\td"));
    QVERIFY(recorder.ask("answer\t0\t2").startsWith("wrong\t0\t"));
    // The pause on the correct answer, which the recorder must leave out of its time.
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
    // "summary" and its tab take 8 bytes, so the rest is the time, which must be stored exactly as
    // it was told.
    QCOMPARE(QByteArray::number(result.totalTime), summary.mid(8));
    // With 450 ms elapsed in all, at most 50 may be recorded; a recorder that counted the pause
    // would exceed that.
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

void RecorderProgramTest::refusesToRun_data()
{
    // The first word names what to change and the second the new mode in octal. The two rows
    // beginning with "no" take something away instead and are matched as a whole.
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
    // The data folder itself keeps its mode here; the one above it is enough for a refusal, since
    // whoever can write there could put another folder in its place.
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
    // A proper request is waiting, so the empty output and the empty results below show that it
    // was not served.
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

QTEST_GUILESS_MAIN(RecorderProgramTest)
#include "RecorderProgramTest.moc"
