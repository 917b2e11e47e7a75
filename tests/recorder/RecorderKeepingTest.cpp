/*
 * Checks what surrounds a sitting: keeping its record in the data file or else in the log,
 * limiting how many sittings a caller begins, and reading the daily cap, the state folder and the
 * system's short date. The keeping tests play a sitting through a fixture, hand it to keepSitting
 * and compare the outcome, the stored records and the captured log lines. The limit tests share
 * one state folder between CallerLimits objects and read back the count file they leave there.
 * Dates, expected accounts and setting files are passed in, so those cases do not hang on the
 * machine. Only the system log test touches a real path, under a lock.
 */
#include "CallerLimits.h"
#include "RecorderInstallation.h"
#include "RecordingFixture.h"
#include "ShortDate.h"
#include "SittingKeeper.h"
#include "SystemDate.h"
#include "TestFolder.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ExamRecorder;
using namespace std::chrono_literals;

namespace {

// What would have been logged.
class FakeLog : public RecordLog {
public:
    void write(const std::string &line) override { lines.push_back(line); }
    // One element per write, so the size tells how many records went to the log.
    std::vector<std::string> lines;
};

// One sitting on a bank of two questions, begun and with the first answered wrongly.
struct BegunSitting : Recording {
    // The clock moves by 2500 between Begin and Answer, which is the total time of 2500 ms the
    // stored record and the log line are expected to show. Only question 0 is answered; question 1
    // stays open.
    BegunSitting()
        : Recording(RecorderInstallation::twoQuestions())
    {
        ask({Protocol::Begin, "000042", "Ann", "Lee"});
        clock.now += 2500;
        ask({Protocol::Answer, "0", "1"});
    }
};

// Short enough that a test which waits for the tries to run out stays fast. The test of a share
// that comes back raises only the first value, to 2s.
const KeepingTries Quick{60ms, 5ms, 20ms};

// The count in a caller's file of the limits.
QByteArray callerFile(const TestFolder &state, uid_t caller)
{
    // The file is named by the caller's numeric user id and holds the day, a blank, the count and
    // a line end, as in "2024-03-04 2".
    return state.read(QStringLiteral("caller-%1").arg(caller));
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a slot whose name ends in _data
// first to supply the rows for the slot without that ending. The two names must therefore change
// together.
class RecorderKeepingTest : public QObject {
    Q_OBJECT

private slots:
    void keptSittingIsStored();
    void sittingNotStoredIsLogged();
    void logLineKeepsControlsOut_data();
    void logLineKeepsControlsOut();
    void systemLogGetsTheLine();
    void oneOpenSittingPerCaller();
    void sittingsPerDay_data();
    void sittingsPerDay();
    void limitsHoldAcrossTheDay();
    void sittingsPerDaySetting_data();
    void sittingsPerDaySetting();
    void stateFolderIsTheAccountsAlone_data();
    void stateFolderIsTheAccountsAlone();
    void datePatternOfFormat_data();
    void datePatternOfFormat();
    void datePatternOfTheSystem_data();
    void datePatternOfTheSystem();
};

void RecorderKeepingTest::keptSittingIsStored()
{
    BegunSitting sitting;
    FakeLog log;
    int retries = 0;
    // The callback reports that a try failed and another follows; here the first try succeeds, so
    // it must stay uncalled and the log empty.
    QCOMPARE(keepSitting(sitting.exam.sitting(), Quick, log, [&] { ++retries; }), Kept::Stored);
    QCOMPARE(retries, 0);
    QVERIFY(log.lines.empty());
    // Both questions count as wrong: 0 was answered wrongly and 1 was never answered.
    const ExamData::TestRecord expected{42, "Ann", "Lee", "4/3/2024", 2500, {0, 1}};
    QCOMPARE(sitting.stored(), std::vector<ExamData::TestRecord>{expected});
    // The same sitting offered again yields nothing, so a second call cannot store the record
    // twice.
    QCOMPARE(keepSitting(sitting.exam.sitting(), Quick, log), Kept::Nothing);
}

// A share that stays gone: the recorder tries again within its bound, then the whole record goes to
// the log, so that no sitting vanishes silently; one that comes back within the bound gets it.
void RecorderKeepingTest::sittingNotStoredIsLogged()
{
    BegunSitting gone;
    // A folder under the data file's name makes opening that file for writing fail. Unlike
    // withdrawn permissions, this also holds when the tests run as root.
    QVERIFY(QDir(gone.folder.path()).mkdir(QStringLiteral("teststaken.dat")));
    FakeLog log;
    int retries = 0;
    QCOMPARE(keepSitting(gone.exam.sitting(), Quick, log, [&] { ++retries; }), Kept::Logged);
    // The callback runs once in a call that ends in the log, so it announces the wait rather than
    // counting the tries.
    QCOMPARE(retries, 1);
    QCOMPARE(log.lines.size(), std::size_t(1));
    const std::string &line = log.lines.front();
    QVERIFY2(line.find("a result could not be stored in \"" + gone.folder.nativePath() + "/teststaken.dat\"")
                 != std::string::npos,
             line.c_str());
    // Only the start of the reason and the end of the line are compared; what stands between them
    // may depend on the system. The end must hold the whole record, since after a failed store the
    // log is the only place that has it.
    QVERIFY2(
        line.ends_with("kept here: employee number 42, first name \"Ann\", last name \"Lee\", finish date "
                       "\"4/3/2024\", total time 2500 ms, wrong questions (0-based) 0 1"),
        line.c_str());

    BegunSitting back;
    QVERIFY(QDir(back.folder.path()).mkdir(QStringLiteral("teststaken.dat")));
    FakeLog none;
    const KeepingTries longer{2s, 5ms, 20ms};
    // The callback itself clears the obstacle, so the test relies on it running before a later
    // try. The 2s bound leaves a slow machine time for that try, and success must then leave no
    // line in the log.
    QCOMPARE(keepSitting(back.exam.sitting(), longer, none,
                         [&] { QVERIFY(QDir(back.folder.path()).rmdir(QStringLiteral("teststaken.dat"))); }),
             Kept::Stored);
    QVERIFY(none.lines.empty());
    QCOMPARE(back.stored().size(), std::size_t(1));
}

void RecorderKeepingTest::logLineKeepsControlsOut_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("logged");

    QTest::newRow("plain") << QByteArray("Lee") << QByteArray("\"Lee\"");
    // Valid UTF-8 beyond ASCII passes unchanged, so names stay readable in the log.
    QTest::newRow("accents") << QByteArray("Zo\xc3\xab") << QByteArray("\"Zo\xc3\xab\"");
    // Quotes and backslashes are escaped as well, so a name cannot end its quoted field early or
    // imitate an escape.
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
    QTest::newRow("escape") << QByteArray("\x1b[2J") << QByteArray("\"\\x1B[2J\"");
    QTest::newRow("line end") << QByteArray("a\nb") << QByteArray("\"a\\x0Ab\"");
    QTest::newRow("delete") << QByteArray("a\x7f") << QByteArray("\"a\\x7F\"");
    // The bytes C2 9B are valid UTF-8, but for the control character U+009B, so both are written
    // as escapes. The next row has 9B alone, which is not valid UTF-8 and is escaped for that
    // reason.
    QTest::newRow("C1 control") << QByteArray("a\xc2\x9b") << QByteArray("\"a\\xC2\\x9B\"");
    QTest::newRow("stray byte") << QByteArray("a\x9b") << QByteArray("\"a\\x9B\"");
}

// An old record, a folder or a reason can hold anything: the line holds no control character.
void RecorderKeepingTest::logLineKeepsControlsOut()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, logged);

    // The same bytes go in as first name, folder and reason, so one row checks each of the three
    // places where foreign text enters the line.
    const ExamData::TestRecord record{1, name.toStdString(), "x", "1/1/2024", 0, {}};
    const std::string line =
        logLine(record, ExamData::DataFolderPath(name.toStdString()), name.toStdString());
    QVERIFY2(line.find("first name " + logged.toStdString() + ",") != std::string::npos, line.c_str());
    // The path goes on after the folder, so the closing quote is chopped off: "Lee" in quotes
    // becomes an opening quote and Lee, followed by /teststaken.dat and the quote.
    QVERIFY2(line.find("in " + logged.chopped(1).toStdString() + "/teststaken.dat\" (" + logged.toStdString()
                       + ")")
                 != std::string::npos,
             line.c_str());
    // Where char is signed, the bytes of accented letters are negative; without the test for c >=
    // 0 they would be taken for control characters.
    QVERIFY(std::none_of(line.begin(), line.end(), [](char c) { return c >= 0 && c < 0x20; }));
}

// The real path to the system log, to a /dev/log of the test's own: only where the machine has
// none, and only as root, which may make it; taken in turns by runs on one machine.
void RecorderKeepingTest::systemLogGetsTheLine()
{
    if (::geteuid() != 0)
        QSKIP("only root can put a /dev/log of the test's own in place");
    // The lock must be taken before looking for /dev/log, or a socket made by a parallel run would
    // pass for the machine's own. Being declared first, the handle is destroyed last, after the
    // socket's path has been removed.
    const ExamData::Handle turn(::open("/tmp/exam-suite-dev-log.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    QVERIFY(turn && ::flock(turn.get(), LOCK_EX) == 0);
    struct stat present {};
    // lstat also finds a symbolic link whose target is gone, which would still be in the way of
    // bind.
    if (::lstat("/dev/log", &present) == 0)
        QSKIP("the machine has a /dev/log of its own, whose readers the test does not disturb");

    const ExamData::Handle socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    QVERIFY(socket);
    QVERIFY(::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    // Declared only after bind has succeeded, so it removes nothing but the socket made here. As a
    // destructor it also runs when a failed check returns early.
    const struct Removed {
        ~Removed() { ::unlink("/dev/log"); }
    } removed;
    // Bounds each recv to five seconds, so a message that never arrives fails the test instead of
    // hanging it.
    const timeval wait{5, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    // The process id makes the text unique, so the loop below can tell this message from those of
    // other programs.
    const std::string line = "a result could not be stored: test " + std::to_string(::getpid());
    // The datagram waits in the bound socket's queue, so one thread can write first and read
    // afterwards.
    SystemLog().write(line);
    char datagram[2048];
    for (;;) {
        const ssize_t got = ::recv(socket.get(), datagram, sizeof datagram - 1, 0);
        QVERIFY2(got > 0, "nothing reached the log");
        const std::string message(datagram, static_cast<std::size_t>(got));
        if (message.find(line) == std::string::npos)
            continue; // another program's message
        // The private messages of the system (authpriv, 10), as an error (3): priority 83.
        QVERIFY2(message.starts_with("<83>"), message.c_str());
        QVERIFY2(message.find("exam-recorder[" + std::to_string(::getpid()) + "]: ") != std::string::npos,
                 message.c_str());
        QVERIFY(message.find('\n') == std::string::npos);
        return;
    }
}

// One sitting at a time for one caller: a second is refused while the first holds its place, and
// admitted once it is over; another caller is not held back.
void RecorderKeepingTest::oneOpenSittingPerCaller()
{
    TestFolder state;
    std::string problem;
    const ExamData::Handle folder = openStateFolder(state.nativePath(), ::geteuid(), problem);
    QVERIFY2(folder, problem.c_str());
    // A fixed day keeps the counts from starting anew if the test runs across midnight.
    const auto today = [] { return std::string("2024-03-04"); };
    // A cap of 0 means no daily limit, so any refusal here comes from the place still held. Each
    // object stands for a recorder process of its own; the first two share caller 1001.
    CallerLimits first(folder.get(), 1001, 0, today);
    CallerLimits second(folder.get(), 1001, 0, today);
    CallerLimits other(folder.get(), 1002, 0, today);

    // admit returns the refusal, so an empty result means the sitting may begin.
    QVERIFY(!first.admit());
    const std::optional<ExamEngine::Refusal> refused = second.admit();
    QVERIFY(refused);
    QCOMPARE(*refused, ExamEngine::Refusals::anotherSittingOpen());
    QVERIFY(!other.admit());
    first.release();
    QVERIFY(!second.admit());
    // The count is 2, for one sitting by each object: the refused attempt in between added
    // nothing. Sittings are counted even though no cap is set.
    QCOMPARE(callerFile(state, 1001), QByteArray("2024-03-04 2\n"));
    QCOMPARE(callerFile(state, 1002), QByteArray("2024-03-04 1\n"));
}

void RecorderKeepingTest::sittingsPerDay_data()
{
    QTest::addColumn<int>("perDay");
    QTest::addColumn<int>("admitted"); // of 5

    QTest::newRow("no limit") << 0 << 5;
    QTest::newRow("one a day") << 1 << 1;
    QTest::newRow("three a day") << 3 << 3;
}

// At most the day's number of sittings begins, each counted once it is admitted.
void RecorderKeepingTest::sittingsPerDay()
{
    QFETCH(int, perDay);
    QFETCH(int, admitted);

    TestFolder state;
    std::string problem;
    const ExamData::Handle folder = openStateFolder(state.nativePath(), ::geteuid(), problem);
    CallerLimits limits(folder.get(), 1001, perDay, [] { return std::string("2024-03-04"); });
    int begun = 0;
    // Each admitted sitting is released at once, so a refusal can only come from the cap. With a
    // cap of 3, rounds 0 to 2 are admitted and rounds 3 and 4 are refused.
    for (int sitting = 0; sitting < 5; ++sitting) {
        const std::optional<ExamEngine::Refusal> refusal = limits.admit();
        if (!refusal) {
            ++begun;
            limits.release();
            continue;
        }
        QCOMPARE(*refusal, ExamEngine::Refusals::sittingsPerDayReached(perDay));
    }
    QCOMPARE(begun, admitted);
}

// A new day starts a new count; a file that holds no count (cut short) counts as none.
void RecorderKeepingTest::limitsHoldAcrossTheDay()
{
    TestFolder state;
    std::string problem;
    const ExamData::Handle folder = openStateFolder(state.nativePath(), ::geteuid(), problem);
    std::string day = "2024-03-04";
    // The day is captured by reference, so changing it below moves the same object on to the next
    // day.
    CallerLimits limits(folder.get(), 7, 2, [&] { return day; });
    QVERIFY(!limits.admit());
    limits.release();
    QVERIFY(!limits.admit());
    limits.release();
    // The third sitting exceeds the cap of 2. Being refused, it takes no place and needs no
    // release.
    QVERIFY(limits.admit());
    day = "2024-03-05";
    QVERIFY(!limits.admit());
    limits.release();
    QCOMPARE(callerFile(state, 7), QByteArray("2024-03-05 1\n"));

    // The day is today's but its count is missing. The file held 1 before, so a result of 1 rather
    // than 2 shows that counting began again from none.
    QVERIFY(state.write(QStringLiteral("caller-7"), "2024-03-05 "));
    QVERIFY(!limits.admit());
    QCOMPARE(callerFile(state, 7), QByteArray("2024-03-05 1\n"));
}

void RecorderKeepingTest::sittingsPerDaySetting_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no setting
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("perDay"); // -1: refused
    QTest::addColumn<QString>("problem");

    QTest::newRow("none") << QByteArray() << 0644 << DefaultSittingsPerDay << "";
    QTest::newRow("a number") << QByteArray("3\n") << 0644 << 3 << "";
    QTest::newRow("no line end") << QByteArray("12") << 0644 << 12 << "";
    QTest::newRow("no limit") << QByteArray("0\n") << 0644 << 0 << "";
    // Content that would be accepted under mode 0644 is refused here for its mode alone.
    QTest::newRow("its group may change it") << QByteArray("3\n") << 0664 << -1 << "users other than root";
    QTest::newRow("a word") << QByteArray("many\n") << 0644 << -1 << "must hold one number";
    QTest::newRow("a negative number") << QByteArray("-1\n") << 0644 << -1 << "must hold one number";
    QTest::newRow("two lines") << QByteArray("3\n4\n") << 0644 << -1 << "must hold one number";
    QTest::newRow("blanks") << QByteArray(" 3\n") << 0644 << -1 << "must hold one number";
    QTest::newRow("too large") << QByteArray("10000000\n") << 0644 << -1 << "must hold one number";
    // The content "link" is a mark for the test, which then makes the setting a link to a file
    // holding a usable 3. Only the link itself can be the reason for the refusal.
    QTest::newRow("a link") << QByteArray("link") << 0644 << -1 << "it is a symbolic link";
}

// The cap is read as the data-folder setting is; one the recorder cannot use stops it.
void RecorderKeepingTest::sittingsPerDaySetting()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(int, perDay);
    QFETCH(QString, problem);

    TestFolder programs;
    const QString setting = programs.filePath(QString::fromLatin1(SittingsPerDaySettingName));
    if (content == "link") {
        QVERIFY(programs.write(QStringLiteral("elsewhere"), "3\n"));
        QVERIFY(QFile::link(programs.filePath(QStringLiteral("elsewhere")), setting));
    } else if (!content.isNull()) {
        QVERIFY(programs.write(QString::fromLatin1(SittingsPerDaySettingName), content));
        // The mode is set after writing, so that the process's umask has no say in it.
        QVERIFY(RecorderInstallation::setMode(setting, mode));
    }
    std::string said;
    const std::optional<int> found = ExamRecorder::sittingsPerDay(programs.nativePath(), said);
    // -1 can stand for a refusal because a negative number is never a valid setting, as one of the
    // rows checks.
    QCOMPARE(found.value_or(-1), perDay);
    if (perDay < 0)
        QVERIFY2(QString::fromStdString(said).contains(problem), said.c_str());
}

void RecorderKeepingTest::stateFolderIsTheAccountsAlone_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownAccount");
    QTest::addColumn<QString>("problem"); // empty: used

    QTest::newRow("the account's alone") << 0700 << true << "";
    QTest::newRow("open to its group") << 0750 << true << "is open to other users";
    // Mode 0701 lets others only pass through the folder, not list it, and that is already too
    // much.
    QTest::newRow("open to all") << 0701 << true << "is open to other users";
    QTest::newRow("another account's") << 0700 << false << "does not belong to the exam recorder's account";
}

void RecorderKeepingTest::stateFolderIsTheAccountsAlone()
{
    QFETCH(int, mode);
    QFETCH(bool, ownAccount);
    QFETCH(QString, problem);

    TestFolder state;
    QVERIFY(RecorderInstallation::setMode(state.path(), mode));
    std::string said;
    // The row for another account changes the account expected, not the folder's owner, since
    // giving a folder away would need root.
    const ExamData::Handle folder =
        openStateFolder(state.nativePath(), ownAccount ? ::geteuid() : ::geteuid() + 1, said);
    QCOMPARE(bool(folder), problem.isEmpty());
    QVERIFY2(QString::fromStdString(said).contains(problem), said.c_str());

    // The link must be refused in each row, but only the row with the account's own 0700 folder
    // shows the link to be the reason; the others would be refused anyway.
    QVERIFY(QFile::link(state.path(), state.path() + QStringLiteral("-link")));
    std::string throughLink;
    const ExamData::Handle linked = openStateFolder(state.nativePath() + "-link", ::geteuid(), throughLink);
    // Removed before the check, because a failing QVERIFY returns at once and the link lies beside
    // the test folder, not in it.
    QFile::remove(state.path() + QStringLiteral("-link"));
    QVERIFY(!linked);
}

void RecorderKeepingTest::datePatternOfFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pattern"); // empty: not in figures

    QTest::newRow("de_DE") << "%d.%m.%Y"
                           << "dd.MM.yyyy";
    // The two-figure year %y becomes yyyy, so the century is always written.
    QTest::newRow("en_GB, year widened") << "%d/%m/%y"
                                         << "dd/MM/yyyy";
    QTest::newRow("en_US") << "%m/%d/%Y"
                           << "MM/dd/yyyy";
    QTest::newRow("sv_SE") << "%Y-%m-%d"
                           << "yyyy-MM-dd";
    QTest::newRow("without padding") << "%-d.%-m.%Y"
                                     << "d.M.yyyy";
    // %e pads a one-figure day with a blank; the pattern uses a plain d and drops the padding.
    QTest::newRow("a day of blanks") << "%e.%m.%Y"
                                     << "d.MM.yyyy";
    // %D is short for %m/%d/%y, so its year is widened too.
    QTest::newRow("the C locale's") << "%D"
                                    << "MM/dd/yyyy";
    QTest::newRow("ISO") << "%F"
                         << "yyyy-MM-dd";
    QTest::newRow("ja_JP, words") << "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5"
                                  << "";
    QTest::newRow("a month name") << "%d %b %Y"
                                  << "";
    QTest::newRow("an era") << "%EY"
                            << "";
    // The last percent sign has no conversion letter after it, which makes the whole format
    // unusable, although day, month and year are all there.
    QTest::newRow("a lone mark") << "%d.%m.%Y%"
                                 << "";
    QTest::newRow("no year") << "%d.%m."
                             << "";
}

void RecorderKeepingTest::datePatternOfFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, pattern);

    QCOMPARE(QString::fromStdString(SystemDate::patternOfFormat(format.toStdString())), pattern);
}

void RecorderKeepingTest::datePatternOfTheSystem_data()
{
    QTest::addColumn<QByteArray>("first"); // null: no such file
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("pattern");

    const QString figures = QString::fromLatin1(ShortDate::YearMonthDay);
    QTest::newRow("no settings") << QByteArray() << QByteArray() << figures;
    QTest::newRow("no locale set") << QByteArray() << QByteArray("#  File generated by update-locale\n")
                                   << figures;
    // The C locale counts as no locale: its own date would be month first, yet year, month and day
    // are expected.
    QTest::newRow("the C locale") << QByteArray("LANG=C.UTF-8\n") << QByteArray() << figures;
    // A name the C library cannot load falls back to the same figures instead of failing.
    QTest::newRow("a locale the system lacks") << QByteArray() << QByteArray("LANG=xx_YY.UTF-8\n") << figures;
    QTest::newRow("the first file wins")
        << QByteArray("LANG=POSIX\n") << QByteArray("LANG=xx_YY.UTF-8\n") << figures;
}

// Without a locale of the system's own (this machine's, a test machine's) the recorder writes the
// year, month and day; the locale's own short date is read through the C library.
void RecorderKeepingTest::datePatternOfTheSystem()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, pattern);

    TestFolder settings;
    // Null means the file does not exist, which differs from a file without a locale in it.
    if (!first.isNull())
        QVERIFY(settings.write(QStringLiteral("locale.conf"), first));
    if (!second.isNull())
        QVERIFY(settings.write(QStringLiteral("locale"), second));
    QCOMPARE(
        QString::fromStdString(SystemDate::pattern({settings.nativeFilePath(QStringLiteral("locale.conf")),
                                                    settings.nativeFilePath(QStringLiteral("locale"))})),
        pattern);
    // LC_TIME outranks LANG, whatever their order in the text, and the double quotes around the
    // value are taken off.
    QCOMPARE(
        QString::fromStdString(SystemDate::localeOfSettings("LANG=en_GB.UTF-8\nLC_TIME=\"de_DE.UTF-8\"\n")),
        QStringLiteral("de_DE.UTF-8"));
    // LC_ALL outranks LC_TIME in turn, and single quotes are taken off as well.
    QCOMPARE(QString::fromStdString(SystemDate::localeOfSettings("LC_ALL='fr_FR'\nLC_TIME=de_DE\n")),
             QStringLiteral("fr_FR"));
}

// The guiless main creates no GUI application, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(RecorderKeepingTest)
#include "RecorderKeepingTest.moc"
