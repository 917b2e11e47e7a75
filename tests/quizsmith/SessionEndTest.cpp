/*
 * Checks what becomes of the questions in a window when the session ends, at three levels: a Unix
 * signal turned into a Qt signal, SessionEnd deciding inside the test process, and the real
 * program ended by a signal. The deciding question is whether somebody else saved the bank after
 * the window loaded it. If not, the window's questions are saved; if so, the other bank stays and
 * the questions go to a recovery file, unless the user may be asked and cancels. Saving the other
 * bank must therefore come after the window is up.
 */
#include "SessionEnd.h"
#include "EditorWindow.h"
#include "FakeMessages.h"
#include "GiftText.h"
#include "QuestionBankFile.h"
#include "SuiteFolder.h"
#include "TerminationSignals.h"
#include "TestFolder.h"
#include "WindowDrivers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using ExamData::QuestionRecord;

namespace {

const QString BankName = QStringLiteral("questions.dat");
// A name filter for the folder listing; the star covers the part of the name that the tests do not
// fix.
const QStringList Recoveries{QStringLiteral("unsaved-questions-*.gift")};

// Banks made here differ in the question's text alone, so that text tells which of them was saved.
QuestionRecord questionOf(const std::string &text)
{
    return {text, {"a", "b", "c", "d"}, 2};
}

// Loads the bank from the folder at each call, so it shows what is stored and not what a window
// holds. The bank must hold at least one question.
QString firstQuestion(const TestFolder &folder)
{
    return QString::fromStdString(
        ExamData::QuestionBankFile::loadQuestionBank(folder.dataFolder()).at(0).questionText);
}

// Whether the process catches the signal: its handler is in place once the window is up.
bool catches(qint64 process, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The seven characters of the label are cut off and the rest is read as a hexadecimal
        // mask, in which signal n has bit n - 1. With the mask 4000, SIGTERM, number 15, is
        // shifted by 14 and gives 1, while SIGHUP, number 1, gives 0.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signalsReachTheEventLoop_data();
    void signalsReachTheEventLoop();
    void savedWhenTheSessionEnds_data();
    void savedWhenTheSessionEnds();
    void endedProgramKeepsBothBanks_data();
    void endedProgramKeepsBothBanks();
};

void SessionEndTest::initTestCase()
{
    // The test functions share one application; closing the last window of one of them must not
    // make it quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void SessionEndTest::signalsReachTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The signal arrives as a Qt signal in the event loop; afterwards the handler from before comes
// back.
void SessionEndTest::signalsReachTheEventLoop()
{
    QFETCH(int, signalNumber);

    struct sigaction before {};
    // With no new action given, sigaction() only reads the current one.
    QVERIFY(::sigaction(signalNumber, nullptr, &before) == 0);
    {
        // The inner block ends the object's life before the handler is read again, since its
        // destructor has to put the old one back.
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::received);
        // The spy is already in place. Nothing may be emitted during raise() itself: wait() needs
        // an emission that comes later, from the event loop.
        QVERIFY(::raise(signalNumber) == 0);
        QVERIFY(received.wait(10000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toInt(), signalNumber);
    }
    struct sigaction current {};
    QVERIFY(::sigaction(signalNumber, nullptr, &current) == 0);
    QVERIFY(current.sa_handler == before.sa_handler);
}

void SessionEndTest::savedWhenTheSessionEnds_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<bool>("savedMeanwhile");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("recoveries");

    QTest::newRow("nobody may be asked") << false << false << true << "Edited" << 0;
    QTest::newRow("asking allowed, nothing to ask") << true << false << true << "Edited" << 0;
    // The two rows with a bank saved meanwhile differ in who decides. With nobody to ask, the
    // session may end and the edits go to a recovery file; with Cancel it may not end, and no file
    // is written.
    QTest::newRow("saved meanwhile, nobody may be asked") << false << true << true << "Other" << 1;
    QTest::newRow("saved meanwhile, Cancel keeps editing") << true << true << false << "Other" << 0;
}

// The session manager's request to save, as its handler passes it on.
void SessionEndTest::savedWhenTheSessionEnds()
{
    QFETCH(bool, mayAsk);
    QFETCH(bool, savedMeanwhile);
    QFETCH(bool, ends);
    QFETCH(QString, stored);
    QFETCH(int, recoveries);

    TestFolder folder;
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {questionOf("First")});
    FakeMessages messages;
    messages.choices = {Messages::Answer::Cancel};
    EditorWindow window(folder.dataFolder(), messages);
    SessionEnd sessionEnd(window);
    window.show();
    // The edit comes first and the other save after it, so the window holds changes to a bank that
    // is no longer the stored one.
    EditorDriver(window).box(0)->setText(QStringLiteral("Edited"));
    if (savedMeanwhile)
        ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {questionOf("Other")});

    QCOMPARE(sessionEnd.save(mayAsk), ends);
    // A question is expected only if asking is allowed and there is something to ask about.
    QCOMPARE(messages.asked.size(), mayAsk && savedMeanwhile ? 1 : 0);
    QVERIFY(messages.informed.isEmpty());
    QCOMPARE(firstQuestion(folder), stored);
    const QStringList written = QDir(folder.path()).entryList(Recoveries);
    QCOMPARE(written.size(), recoveries);
    // The recovery file holds the window's questions in GIFT, not those of the other bank.
    if (recoveries > 0)
        QCOMPARE(folder.read(written[0]), QByteArray::fromStdString(Gift::writeGift({questionOf("Edited")})));
    // save() only keeps the questions; closing the window is not its work.
    QVERIFY(window.isVisible());
}

void SessionEndTest::endedProgramKeepsBothBanks_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("savedMeanwhile");

    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGTERM, saved meanwhile") << SIGTERM << true;
    QTest::newRow("SIGHUP, saved meanwhile") << SIGHUP << true;
}

// The real program, ended as a session's end ends it: the bank is saved and the program ends
// well; a bank that somebody saved meanwhile stays, and the window's questions go to the
// recovery file named on standard error.
void SessionEndTest::endedProgramKeepsBothBanks()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, savedMeanwhile);

    SuiteFolder folder(QStringLiteral(QUIZSMITH));
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {questionOf("Mine")});
    QProcess quizsmith;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its window without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    quizsmith.setProcessEnvironment(environment);
    quizsmith.setWorkingDirectory(folder.path());
    quizsmith.start(folder.filePath(QFileInfo(QStringLiteral(QUIZSMITH)).fileName()), {});
    QVERIFY(quizsmith.waitForStarted());
    QDeadlineTimer deadline(60000);
    // A signal sent before the handler is in place would kill the program by default. The loop
    // therefore looks every 20 ms, for up to a minute, and the check after it fails with a clear
    // message if the handler never came.
    while (!catches(quizsmith.processId(), signalNumber) && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY2(catches(quizsmith.processId(), signalNumber), "Quizsmith never took the signal over");
    if (savedMeanwhile)
        ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {questionOf("Theirs")});

    QVERIFY(::kill(static_cast<pid_t>(quizsmith.processId()), signalNumber) == 0);
    QVERIFY(quizsmith.waitForFinished(60000));
    // A process killed by the signal itself would count as crashed; a normal exit shows that the
    // program handled it.
    QCOMPARE(quizsmith.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quizsmith.exitCode(), 0);

    QCOMPARE(firstQuestion(folder), savedMeanwhile ? "Theirs" : "Mine");
    const QStringList written = QDir(folder.path()).entryList(Recoveries);
    QCOMPARE(written.size(), savedMeanwhile ? 1 : 0);
    if (!savedMeanwhile)
        return;
    // The window's question is rescued although it was never edited, because the stored bank no
    // longer holds it.
    QCOMPARE(folder.read(written[0]), QByteArray::fromStdString(Gift::writeGift({questionOf("Mine")})));
    const QString errors = QString::fromLocal8Bit(quizsmith.readAllStandardError());
    QVERIFY2(
        errors.contains(
            QStringLiteral("Quizsmith: the question bank in %1 was saved by another").arg(folder.path())),
        qPrintable(errors));
    QVERIFY2(errors.contains(folder.filePath(written[0])), qPrintable(errors));
}

QTEST_MAIN(SessionEndTest)
#include "SessionEndTest.moc"
