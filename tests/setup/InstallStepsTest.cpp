#include "InstallSteps.h"
#include "LinkRacer.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Somebody = 4242;

// The group that shares the data folder and the recorder's account: made-up ones where root may
// give files to them, this user's own elsewhere.
gid_t sharedGroup()
{
    return ::geteuid() == 0 ? 4243 : ::getegid();
}

uid_t recorderAccount()
{
    return ::geteuid() == 0 ? 4244 : ::geteuid();
}

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// What stands at a path, as far as a step could change it.
struct Look {
    bool present = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    QByteArray content; // of a plain file
    QByteArray target;  // of a symbolic link
    QStringList names;  // of a folder

    bool operator==(const Look &) const = default;
};

char *toString(const Look &look)
{
    return qstrdup(qPrintable(QStringLiteral("%1 mode %2 owner %3:%4 inode %5 links %6 [%7] -> %8 {%9}")
                                  .arg(look.present ? QStringLiteral("present") : QStringLiteral("absent"))
                                  .arg(look.mode, 0, 8)
                                  .arg(look.owner)
                                  .arg(look.group)
                                  .arg(look.inode)
                                  .arg(look.links)
                                  .arg(QString::fromLatin1(look.content), QString::fromLatin1(look.target),
                                       look.names.join(QLatin1Char(' ')))));
}

Look look(const QString &path)
{
    Look found;
    struct stat status {};
    if (::lstat(native(path).c_str(), &status) != 0)
        return found;
    found = {true, status.st_mode, status.st_uid, status.st_gid, status.st_ino, status.st_nlink, {}, {}, {}};
    if (S_ISREG(status.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            found.content = file.readAll();
    } else if (S_ISLNK(status.st_mode)) {
        found.target = QFile::encodeName(QFile::symLinkTarget(path));
    } else if (S_ISDIR(status.st_mode)) {
        found.names =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    return found;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(native(path).c_str(), mode) == 0;
}

bool setGroup(const QString &path, gid_t group)
{
    return ::lchown(native(path).c_str(), static_cast<uid_t>(-1), group) == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && setMode(path, mode)
           && setGroup(path, sharedGroup());
}

const QByteArray SampleBank = "the sample bank";

// A machine in a folder: the programs' folder (group-writable, as earlier versions left it), the
// folder that holds the data folder and the recorder's state folder, the sample bank, and bait
// outside them that a planted link could lead a step to: a file of the group with the mode an
// earlier version gave (which narrowing would change), a private file and a folder.
class Machine {
public:
    Machine()
    {
        QDir base(m_base.path());
        for (const char *folder : {"lib/exam-suite", "var", "share", "bait/folder"})
            base.mkpath(QLatin1String(folder));
        setMode(programs(), 02775);
        writeFile(sample(), SampleBank, 0644);
        writeFile(bait("file"), "bait", 0664);
        writeFile(bait("private"), "private", 0600);
        setMode(bait("folder"), 0770);
    }

    QString programs() const { return m_base.filePath(QStringLiteral("lib/exam-suite")); }
    QString data() const { return m_base.filePath(QStringLiteral("var/exam-suite")); }
    QString state() const { return m_base.filePath(QStringLiteral("var/exam-recorder")); }
    QString sample() const { return m_base.filePath(QStringLiteral("share/questions.dat")); }
    QString bait(const char *name) const
    {
        return m_base.filePath(QStringLiteral("bait/")) + QLatin1String(name);
    }
    // "data/x" or "programs/x"
    QString at(const QString &place) const
    {
        return (place.startsWith(QStringLiteral("data/")) ? data() : programs())
               + place.mid(place.indexOf('/'));
    }

    ExamSetup::Installation installation() const
    {
        ExamSetup::Installation setup;
        setup.programs = native(programs());
        setup.data = native(data());
        setup.sample = native(sample());
        setup.state = native(state());
        setup.programsOwner = ::geteuid();
        setup.programsGroup = ::getegid();
        setup.group = sharedGroup();
        setup.recorder = recorderAccount();
        setup.turnOnRecorder = true;
        return setup;
    }

    // The bait as a step could change it; `withLinkCounts` false where hard links come and go.
    QList<Look> baitLooks(bool withLinkCounts = true) const
    {
        QList<Look> looks = {look(bait("file")), look(bait("private")), look(bait("folder")),
                             look(m_base.filePath(QStringLiteral("bait")))};
        for (Look &each : looks)
            each.links = withLinkCounts ? each.links : 0;
        return looks;
    }

    bool configure(ExamSetup::Notes &notes) const { return ExamSetup::configure(installation(), notes); }

private:
    TestFolder m_base;
};

bool noteContains(const ExamSetup::Notes &notes, const QString &part)
{
    return std::any_of(notes.begin(), notes.end(), [&part](const std::string &note) {
        return QString::fromStdString(note).contains(part);
    });
}

QByteArray joined(const ExamSetup::Notes &notes)
{
    QByteArray text;
    for (const std::string &note : notes)
        text += QByteArray::fromStdString(note) + '\n';
    return text;
}

// Plants at `path` what `what` names, leading to the machine's bait.
bool plant(const Machine &machine, const QString &path, const QString &what)
{
    const std::string at = native(path);
    if (what == QStringLiteral("link to a file"))
        return ::symlink(native(machine.bait("file")).c_str(), at.c_str()) == 0;
    if (what == QStringLiteral("link to a folder"))
        return ::symlink(native(machine.bait("folder")).c_str(), at.c_str()) == 0;
    if (what == QStringLiteral("hard link"))
        return ::link(native(machine.bait("file")).c_str(), at.c_str()) == 0;
    if (what == QStringLiteral("folder"))
        return ::mkdir(at.c_str(), 0775) == 0;
    if (what == QStringLiteral("named pipe"))
        return ::mkfifo(at.c_str(), 0664) == 0;
    if (what == QStringLiteral("file of somebody"))
        return writeFile(path, "/elsewhere\n", 0644) && ::chown(at.c_str(), Somebody, Somebody) == 0;
    return false;
}

} // namespace

class InstallStepsTest : public QObject {
    Q_OBJECT

private slots:
    void freshInstallation();
    void upgrade_data();
    void upgrade();
    void plantedEntry_data();
    void plantedEntry();
    void refusesAFolderOthersMayChange();
    void raceWidensNothing();
};

// A first installation makes the data folder of the group, places the sample bank and writes
// the settings; the programs' folder becomes its owner's alone. Doing it again changes nothing.
void InstallStepsTest::freshInstallation()
{
    const Machine machine;
    ExamSetup::Notes notes;
    QVERIFY2(machine.configure(notes), joined(notes).constData());
    QVERIFY2(noteContains(notes, machine.programs() + QStringLiteral(" is now mode 0755 (it was 2775)")),
             joined(notes).constData());

    const Look programs = look(machine.programs());
    QCOMPARE(programs.mode & 07777, mode_t(0755));
    QCOMPARE(programs.owner, ::geteuid());
    const Look data = look(machine.data());
    QCOMPARE(data.mode & 07777, mode_t(02770));
    QCOMPARE(data.group, sharedGroup());
    const Look bank = look(machine.data() + QStringLiteral("/questions.dat"));
    QCOMPARE(bank.content, SampleBank);
    QCOMPARE(bank.mode & 07777, mode_t(0660));
    QCOMPARE(bank.group, sharedGroup());
    QCOMPARE(data.names, QStringList{QStringLiteral("questions.dat")});
    const Look setting = look(machine.programs() + QStringLiteral("/data-folder"));
    QCOMPARE(setting.content, QFile::encodeName(machine.data()) + '\n');
    QCOMPARE(setting.mode & 07777, mode_t(0644));
    const Look recorderSetting = look(machine.programs() + QStringLiteral("/use-exam-recorder"));
    QVERIFY(recorderSetting.present && recorderSetting.content.isEmpty());
    const Look state = look(machine.state());
    QCOMPARE(state.mode & 07777, mode_t(0700));
    QCOMPARE(state.owner, recorderAccount());
    QCOMPARE(state.group, sharedGroup());

    const QList<Look> before = {look(machine.programs()), look(machine.data()), bank, setting, state};
    notes.clear();
    QVERIFY2(machine.configure(notes), joined(notes).constData());
    QCOMPARE(joined(notes), QByteArray());
    const QList<Look> after = {look(machine.programs()), look(machine.data()),
                               look(machine.data() + QStringLiteral("/questions.dat")),
                               look(machine.programs() + QStringLiteral("/data-folder")),
                               look(machine.state())};
    QCOMPARE(after, before);
}

void InstallStepsTest::upgrade_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("bankInData"); // the data folder has a bank of its own
    QTest::addColumn<int>("expectedFolderMode");
    QTest::addColumn<int>("expectedFileMode");

    QTest::newRow("modes of earlier versions") << 02775 << 0664 << false << 02770 << 0660;
    QTest::newRow("modes an administrator chose") << 02750 << 0640 << false << 02750 << 0660;
    QTest::newRow("a data folder with a bank of its own") << 02770 << 0660 << true << 02770 << 0660;
}

// An upgrade moves the data that earlier versions kept beside the programs into the data folder
// (shared with the group), unless it has its own, and narrows only the modes they gave.
void InstallStepsTest::upgrade()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, bankInData);
    QFETCH(int, expectedFolderMode);
    QFETCH(int, expectedFileMode);
    const Machine machine;
    QVERIFY(QDir().mkdir(machine.data()) && setGroup(machine.data(), sharedGroup())
            && setMode(machine.data(), mode_t(folderMode)));
    QVERIFY(writeFile(machine.programs() + QStringLiteral("/questions.dat"), "old bank", mode_t(fileMode)));
    QVERIFY(writeFile(machine.programs() + QStringLiteral("/teststaken.dat"), "old results", 0644));
    if (bankInData)
        QVERIFY(writeFile(machine.data() + QStringLiteral("/questions.dat"), "own bank", 0660));

    ExamSetup::Notes notes;
    QVERIFY2(machine.configure(notes), joined(notes).constData());

    QCOMPARE(look(machine.data()).mode & 07777, mode_t(expectedFolderMode));
    QCOMPARE(noteContains(notes, machine.data() + QStringLiteral(" is now mode 2770 (it was 2775)")),
             folderMode == 02775);
    const Look bank = look(machine.data() + QStringLiteral("/questions.dat"));
    QCOMPARE(bank.content, QByteArray(bankInData ? "own bank" : "old bank"));
    QCOMPARE(bank.mode & 07777, mode_t(expectedFileMode));
    QCOMPARE(bank.group, sharedGroup());
    QCOMPARE(look(machine.programs() + QStringLiteral("/questions.dat")).present, bankInData);
    QCOMPARE(noteContains(notes, QStringLiteral("questions.dat stays where it is")), bankInData);
    const Look results = look(machine.data() + QStringLiteral("/teststaken.dat"));
    QCOMPARE(results.content, QByteArray("old results"));
    QCOMPARE(results.mode & 07777, mode_t(0660)); // 0644 given to the group, then narrowed
    QVERIFY(!look(machine.programs() + QStringLiteral("/teststaken.dat")).present);
}

void InstallStepsTest::plantedEntry_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("note"); // part of the note that names it

    const char *notPlain = "not a plain file of one name";
    for (const char *what : {"link to a file", "link to a folder", "hard link", "folder", "named pipe"}) {
        for (const char *place : {"data/questions.dat", "data/teststaken.dat", "programs/questions.dat"})
            QTest::addRow("%s at %s", what, place) << place << what << notPlain;
    }
    QTest::newRow("link to a file at the setting") << "programs/data-folder"
                                                   << "link to a file" << notPlain;
    QTest::newRow("another user's setting") << "programs/data-folder"
                                            << "file of somebody"
                                            << "the programs do not use it";
    QTest::newRow("link to a folder at the recorder's setting") << "programs/use-exam-recorder"
                                                                << "link to a folder" << notPlain;
}

// What a member planted at a name the steps work on leads them nowhere: no file outside is
// changed, nothing is put into the folder a link leads to, the planted entry stays as it is, and
// a note names it.
void InstallStepsTest::plantedEntry()
{
    QFETCH(QString, place);
    QFETCH(QString, what);
    QFETCH(QString, note);
    if (what == QStringLiteral("file of somebody") && ::geteuid() != 0)
        QSKIP("only root can give a file to another user; run the tests as root to check it");
    const Machine machine;
    QVERIFY(QDir().mkdir(machine.data()) && setGroup(machine.data(), sharedGroup())
            && setMode(machine.data(), 02775));
    const QString path = machine.at(place);
    QVERIFY(plant(machine, path, what));
    const QList<Look> bait = machine.baitLooks();
    const Look planted = look(path);

    ExamSetup::Notes notes;
    QVERIFY2(machine.configure(notes), joined(notes).constData());

    QCOMPARE(machine.baitLooks(), bait);
    QCOMPARE(look(path), planted);
    QVERIFY2(noteContains(notes, path + QLatin1Char(' ')) && noteContains(notes, note),
             joined(notes).constData());
}

// A folder whose entries others may change is not worked in at all.
void InstallStepsTest::refusesAFolderOthersMayChange()
{
    const Machine machine;
    const QString parent = QFileInfo(machine.data()).path();
    QVERIFY(setMode(parent, 0777));
    ExamSetup::Notes notes;
    QVERIFY(!machine.configure(notes));
    QVERIFY2(noteContains(notes, parent + QStringLiteral(" can be changed by users other than root")),
             joined(notes).constData());
    QVERIFY(!look(machine.data()).present);
    QVERIFY(setMode(parent, 0755));
}

// A member swaps links, hard links, pipes and folders in and out at every name the steps work on,
// as fast as it can, while the steps run 200 times: no file outside the two folders changes and
// nothing lands in a folder a link leads to; what the steps make is never left under another name.
void InstallStepsTest::raceWidensNothing()
{
    const Machine machine;
    const QList<Look> bait = machine.baitLooks(false);
    std::vector<std::string> targets;
    for (const char *place : {"data/questions.dat", "data/teststaken.dat", "programs/questions.dat",
                              "programs/teststaken.dat", "programs/data-folder"})
        targets.push_back(native(machine.at(QLatin1String(place))));
    const std::string file = native(machine.bait("file"));
    const std::string folder = native(machine.bait("folder"));
    // Made before the racer starts, which only makes system calls.
    std::vector<std::string> spares;
    for (const std::string &target : targets)
        spares.push_back(target + ".spare");
    ExamSetup::Notes notes;
    QVERIFY2(machine.configure(notes), joined(notes).constData());

    // A racer for each name swaps a file that a step would change (of the mode earlier versions
    // gave) with a link to the bait, a hard link to it, a pipe, a folder or nothing, as fast as
    // the system swaps two names.
    std::vector<pid_t> racers;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        const pid_t racer = ::fork();
        QVERIFY(racer >= 0);
        if (racer == 0)
            LinkRacer::race(targets[index].c_str(), spares[index].c_str(), file.c_str(), folder.c_str(),
                            file.c_str());
        racers.push_back(racer);
    }

    int failures = 0;
    for (int run = 0; run < 200; ++run) {
        setMode(machine.programs(), 02775);
        setMode(machine.data(), 02775);
        notes.clear();
        if (!machine.configure(notes))
            ++failures;

        if (machine.baitLooks(false) != bait)
            break;
    }
    for (const pid_t racer : racers) {
        ::kill(racer, SIGKILL);
        ::waitpid(racer, nullptr, 0);
    }

    QCOMPARE(machine.baitLooks(false), bait);
    QCOMPARE(failures, 0);
    for (const QString &folder : {machine.data(), machine.programs()}) {
        const QStringList names = look(folder).names;
        QVERIFY2(names.filter(QStringLiteral(".exam-suite-setup")).isEmpty(), qPrintable(names.join(' ')));
    }
}

QTEST_GUILESS_MAIN(InstallStepsTest)
#include "InstallStepsTest.moc"
