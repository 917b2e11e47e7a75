// A data folder that works against the library: links (symbolic and hard), pipes and other entries planted at
// the data files' names, links at the temporary names, leftovers of other saves, a lock held by another
// program, a folder that takes no writes, a full disk. The old data stays intact, nothing outside the folder
// is touched, no call hangs, and the caller hears why.
#include "Robustness.h"

#include "DataFileError.h"
#include "FileStamp.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ExamData;
using namespace Robustness;
using FileSteps::Step;

namespace {

// The starting data that the tests compare against. For a save, an old bank that run() replaces
// with different contents; for the others, records 1 to 3, so that an append has records before it
// and a removal has two to keep.
void prepare(Operation operation, const ExamData::DataFolderPath &folder)
{
    if (operation == Operation::Save) {
        QuestionBankFile::saveQuestionBank(folder, sampleBank(3, 1));
        return;
    }
    for (int number = 1; number <= 3; ++number)
        ResultsFile::appendTestRecord(folder, sampleRecord(number));
}

// Works on what prepare() left: an append turns records 1, 2, 3 into 1, 2, 3, 40, and a removal
// leaves 2, 3. The removal passes both the index and the record expected there, so it fits only
// while record 1 is still first.
void run(Operation operation, const ExamData::DataFolderPath &folder)
{
    switch (operation) {
    case Operation::Save:
        QuestionBankFile::saveQuestionBank(folder, sampleBank(40, 2));
        break;
    case Operation::Append:
        ResultsFile::appendTestRecord(folder, sampleRecord(40));
        break;
    case Operation::Remove:
        ResultsFile::removeTestRecord(folder, 0, sampleRecord(1));
        break;
    }
}

// How the folder refuses to take the operation's writes.
enum class Refusal {
    // The real thing: the test takes the write bits off the folder with chmod. This row and the
    // small file system go without a hook.
    ReadOnlyFolder,
    ReadOnlyFileSystem,
    NoPermission,
    FullDiskAtWrites,
    // Also real: a tmpfs of 64 KiB mounted over the folder and filled up after the starting data
    // is in place.
    SmallFullFileSystem
};

// A hook that fails every step which changes the folder, as a read-only file system would.
FileSteps::Hook failChanges(int error)
{
    // A hook answers 0 to let a step go on, or an errno value to make it fail.
    return [error](Step step, const std::string &path) {
        // Opening counts as a change only when nothing exists at the path yet, since such an open
        // would create a file. Opening existing files still works, so an operation can read its
        // old data and then fails at its first real change.
        const bool changes = step == Step::Write || step == Step::Rename || step == Step::Unlink
                             || (step == Step::Open && access(path.c_str(), F_OK) != 0);
        return changes ? error : 0;
    };
}

FileSteps::Hook failWrites(int error)
{
    // Opening, renaming and unlinking still work here, so a temporary file can come into being
    // before the first write fails. The folder comparison in refusedWrites() then shows whether it
    // was cleared away.
    return [error](Step step, const std::string &) { return step == Step::Write ? error : 0; };
}

// A tmpfs mounted over a folder for the lifetime of the object, when this process may mount.
class SmallFileSystem {
public:
    // The parameter hides the member and has been moved from by the time mount() runs, hence
    // this->folder. An empty path makes the mount fail, which leaves an object that does nothing;
    // refusedWrites() relies on that for its other rows.
    explicit SmallFileSystem(std::string folder)
        : folder(std::move(folder))
        , mounted(mount("exam-test", this->folder.c_str(), "tmpfs", 0, "size=64k") == 0)
    {
    }
    ~SmallFileSystem()
    {
        // MNT_DETACH takes the mount away even if a file on it is still open. Without the check, a
        // failed mount would lead to unmounting something this object never mounted.
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Takes every free block with a filler file.
    void fill() const
    {
        const std::string filler = folder + "/filler";
        FILE *file = std::fopen(filler.c_str(), "wb");
        // On failure this returns from fill() alone, and the calling test goes on; the macro also
        // requires a function that returns void.
        QVERIFY(file);
        const std::string block(4096, 'f');
        // The flush matters: fwrite may merely fill the stdio buffer, and a full disk shows when
        // the data reaches the file system. With 64 KiB in blocks of 4096 bytes the loop ends
        // after 16 rounds at the latest.
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {}
        std::fclose(file);
    }

    // Must stay declared before `mounted`: members are initialised in this order, and the mount
    // reads the folder's path.
    const std::string folder;
    const bool mounted;
};

// The operations that open a data file, and the check at sign-in, which must refuse what the
// append would refuse.
enum class Access { Append, CheckMayAppend, LoadResults, Remove, LoadBank, ReadCount };

// Return values are dropped because the caller looks only for the exception. The parameter types
// keep this overload apart from the system's open().
void open(Access access, const ExamData::DataFolderPath &folder)
{
    switch (access) {
    case Access::Append:
        ResultsFile::appendTestRecord(folder, sampleRecord(40));
        break;
    case Access::CheckMayAppend:
        ResultsFile::checkMayAppend(folder);
        break;
    case Access::LoadResults:
        ResultsFile::loadTestRecords(folder);
        break;
    case Access::Remove:
        ResultsFile::removeTestRecord(folder, 0, sampleRecord(1));
        break;
    case Access::LoadBank:
        QuestionBankFile::loadQuestionBank(folder);
        break;
    case Access::ReadCount:
        QuestionBankFile::readQuestionCount(folder);
        break;
    }
}

// The entry has to be planted at the very name that the access will open, or the test would run
// against a missing file.
const char *fileNameOf(Access access)
{
    return access == Access::LoadBank || access == Access::ReadCount ? QuestionBankFile::FileName
                                                                     : ResultsFile::FileName;
}

// What someone planted at a data file's name.
enum class Planted {
    LinkToForeignFile,
    // Creating a file through this link would make a new one outside the folder, which the outside
    // snapshot would reveal.
    LinkToMissingFile,
    // By type this is an ordinary file; just its link count, two here, sets it apart.
    HardLinkToForeignFile,
    // A plain open for reading waits here until some writer comes, which is the hang the alarm in
    // initTestCase() guards against.
    Pipe,
    Folder,
    Socket,
    Device
};

// Plants the entry; false when this process may not (a device needs the superuser). A socket
// stays bound while `socketHandle` is open.
bool plant(Planted planted, const std::string &path, const std::string &outside, int &socketHandle)
{
    switch (planted) {
    case Planted::LinkToForeignFile:
        return symlink((outside + "/victim").c_str(), path.c_str()) == 0;
    case Planted::LinkToMissingFile:
        return symlink((outside + "/missing").c_str(), path.c_str()) == 0;
    case Planted::HardLinkToForeignFile:
        // Hard links cannot cross file systems, so this fails, and the row is skipped, if the two
        // test folders lie on different ones.
        return link((outside + "/victim").c_str(), path.c_str()) == 0;
    case Planted::Pipe:
        return mkfifo(path.c_str(), 0600) == 0;
    case Planted::Folder:
        return mkdir(path.c_str(), 0700) == 0;
    case Planted::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must fit with its terminating zero. Linux gives sun_path 108 bytes, so 107
        // characters pass and 108 are turned down, which skips the row.
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::strcpy(address.sun_path, path.c_str());
        socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
        // It is bind() that creates the entry at the path. The handle goes back to the caller, who
        // closes it.
        return socketHandle >= 0
               && bind(socketHandle, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    case Planted::Device:
        return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; // the null device
    }
    // Reached only by a value outside the enumeration.
    return false;
}

// The entry itself is judged, not what it leads to: a link to a missing file must be reported as a
// link, not as a file that is absent.
NotRegularFileError::Kind kindOf(Planted planted)
{
    using Kind = NotRegularFileError::Kind;
    switch (planted) {
    case Planted::LinkToForeignFile:
    case Planted::LinkToMissingFile:
        return Kind::SymbolicLink;
    case Planted::HardLinkToForeignFile:
        return Kind::HardLink;
    case Planted::Pipe:
        return Kind::Pipe;
    case Planted::Folder:
        return Kind::Folder;
    case Planted::Socket:
        return Kind::Socket;
    case Planted::Device:
        return Kind::Device;
    }
    return Kind::Other;
}

// QDir::System brings in pipes, sockets, devices and broken links, which QDir::Files alone would
// leave out; subfolders are not listed. The order is by name, so expected lists must be sorted
// too.
QStringList entries(const ExamData::DataFolderPath &folder)
{
    return QDir(QString::fromStdString(folder.native()))
        .entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

} // namespace

class HostileFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entryAtDataFileName_data();
    void entryAtDataFileName();
    void saveRemovesOnlyLeftoversOfDeadSaves();
    void lockHeldByAnotherProgram_data();
    void lockHeldByAnotherProgram();
    void lockHeldOnAnotherMachine_data();
    void lockHeldOnAnotherMachine();
    void readBarredByAnotherMachinesLock();
    void linkAtTemporaryName_data();
    void linkAtTemporaryName();
    void refusedWrites_data();
    void refusedWrites();
    void resultWaitsForALostShare_data();
    void resultWaitsForALostShare();
};

// One alarm covers the whole run, so all tests together have to finish within 120 seconds.
void HostileFolderTest::initTestCase()
{
    // A call that waits on a pipe would hang the suite; this ends it as a failure instead.
    alarm(120);
}

// Six accesses times seven entries make 42 rows. The enumerations travel as int, which needs no
// metatype of their own.
void HostileFolderTest::entryAtDataFileName_data()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("planted");
    const std::pair<const char *, Access> accesses[] = {{"append", Access::Append},
                                                        {"check at sign-in", Access::CheckMayAppend},
                                                        {"load results", Access::LoadResults},
                                                        {"remove", Access::Remove},
                                                        {"load bank", Access::LoadBank},
                                                        {"read question count", Access::ReadCount}};
    const std::pair<const char *, Planted> entries[] = {
        {"link to a foreign file", Planted::LinkToForeignFile},
        {"link to a missing file", Planted::LinkToMissingFile},
        {"hard link to a foreign file", Planted::HardLinkToForeignFile},
        {"named pipe", Planted::Pipe},
        {"folder", Planted::Folder},
        {"socket", Planted::Socket},
        {"device", Planted::Device}};
    for (const auto &access : accesses) {
        for (const auto &entry : entries)
            QTest::addRow("%s, %s", access.first, entry.first) << int(access.second) << int(entry.second);
    }
}

// Refused with a sentence that names the entry; nothing is written, inside the folder or out.
void HostileFolderTest::entryAtDataFileName()
{
    QFETCH(int, access);
    QFETCH(int, planted);
    const auto current = static_cast<Access>(access);
    const auto entry = static_cast<Planted>(planted);
    TestFolder dir;
    TestFolder outside;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    // The length is given because the text starts with zero bytes and would otherwise count as
    // empty: 2 zeros, 19 characters and the line break make 22.
    writeBytes(outside.dataFolder(), "victim", QByteArray("\0\0someone else's file\n", 22));
    const std::string path = folder.filePath(fileNameOf(current));
    int socketHandle = -1;
    if (!plant(entry, path, outside.nativePath(), socketHandle))
        QSKIP("this process may not create that entry");
    // Taken after planting, so the entry belongs to the state that must survive; getting rid of it
    // would not pass as a refusal.
    const Snapshot before = takeSnapshot(folder);
    const Snapshot outsideBefore = takeSnapshot(outside.dataFolder());

    std::optional<NotRegularFileError> refusal;
    try {
        open(current, folder);
    } catch (const NotRegularFileError &error) {
        refusal = error;
    }
    // Closed before the checks, since a failed check returns at once. Closing does not remove the
    // socket's entry from the folder, so the comparison below still holds.
    if (socketHandle >= 0)
        close(socketHandle);
    QVERIFY2(refusal, "the entry is refused");
    QCOMPARE(int(refusal->found()), int(kindOf(entry)));
    QCOMPARE(refusal->path(), path);
    QVERIFY2(std::strstr(refusal->what(), path.c_str()), refusal->what());
    QCOMPARE(takeSnapshot(folder), before);
    QCOMPARE(takeSnapshot(outside.dataFolder()), outsideBefore);
}

// Leftovers carry a process number in their names. A finished child supplies a number that no
// longer runs, and the parent process one that does.
void HostileFolderTest::saveRemovesOnlyLeftoversOfDeadSaves()
{
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    const pid_t gone = fork();
    // _exit ends the child without running exit handlers or flushing the test output it inherited.
    if (gone == 0)
        _exit(0);
    // Until it is waited for, a finished child keeps its process number and would still seem to
    // exist.
    QCOMPARE(waitpid(gone, nullptr, 0), gone);
    const std::string prefix = QuestionBankFile::TemporaryFilePrefix;
    // Three names to keep: one of a live process, one with the dead number but another host, where
    // that number says nothing here, and one without any number.
    const QStringList kept{QString::fromStdString(QuestionBankFile::temporaryFileName(getppid())),
                           QString::fromStdString(prefix + ".another-host." + std::to_string(gone)),
                           QString::fromStdString(prefix + ".notes")};
    for (const QString &name : kept)
        writeBytes(folder, name.toUtf8().constData(), "a save that may still run");
    // The one leftover that should go: this host's name with the dead child's number.
    writeBytes(folder, QuestionBankFile::temporaryFileName(gone).c_str(), "a save that died");

    QuestionBankFile::saveQuestionBank(folder, sampleBank(2, 1));

    QStringList expected = kept;
    expected << QuestionBankFile::FileName;
    expected.sort();
    QCOMPARE(entries(folder), expected);
    QCOMPARE(describeBank(folder), describe(sampleBank(2, 1)));
}

// The holder locks the results file, so the rows are the two operations that change it.
void HostileFolderTest::lockHeldByAnotherProgram_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("append") << int(Operation::Append);
    QTest::newRow("remove") << int(Operation::Remove);
}

// The operation gives up after the wait, having called back meanwhile, and leaves the file as it
// was; once the lock is released it works.
void HostileFolderTest::lockHeldByAnotherProgram()
{
    QFETCH(int, operation);
    const auto current = static_cast<Operation>(operation);
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    prepare(current, folder);
    const Snapshot old = takeSnapshot(folder);
    int waits = 0;
    LockWait wait;
    // Keeps the test short, as the holder does not let go until the wait has run out.
    wait.limit = std::chrono::milliseconds(200);
    wait.whileWaiting = [&waits] { ++waits; };
    const ScopedLockWait scoped(wait);
    SharedLockHolder holder(folder.resultsFile());
    // Without the lock really held, the operation would simply succeed and the test would prove
    // nothing about waiting.
    QVERIFY(holder.holding);

    std::optional<FileInUseError> refusal;
    try {
        run(current, folder);
    } catch (const FileInUseError &error) {
        refusal = error;
    }
    QVERIFY2(refusal, "the operation gives up waiting");
    QCOMPARE(refusal->path(), folder.resultsFile());
    QVERIFY2(std::strstr(refusal->what(), "is in use by another program"), refusal->what());
    QVERIFY(waits > 0);
    QCOMPARE(takeSnapshot(folder), old);

    holder.release();
    // The same call again, now unhindered. Had the first try left its record behind, the append
    // would show record 40 twice.
    run(current, folder);
    QCOMPARE(describeResults(folder),
             describe(std::optional(
                 current == Operation::Append
                     ? std::vector{sampleRecord(1), sampleRecord(2), sampleRecord(3), sampleRecord(40)}
                     : std::vector{sampleRecord(2), sampleRecord(3)})));
}

void HostileFolderTest::lockHeldOnAnotherMachine_data()
{
    lockHeldByAnotherProgram_data();
}

// An SMB share's client answers a lock held on another machine with EACCES, not EWOULDBLOCK:
// the operation waits for it as for a local holder and then does its work.
void HostileFolderTest::lockHeldOnAnotherMachine()
{
    QFETCH(int, operation);
    const auto current = static_cast<Operation>(operation);
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    prepare(current, folder);
    int refusals = 3;
    int waits = 0;
    LockWait wait;
    // The limit stays at its default, which has to outlast three refusals.
    wait.whileWaiting = [&waits] { ++waits; };
    const ScopedLockWait scoped(wait);
    const ScopedHook hook([&refusals](Step step, const std::string &) {
        // The counter moves only at lock steps, because && stops early at the others. It reads 3,
        // 2, 1 for the refused tries; the fourth sees 0 and gets the lock.
        return step == Step::Lock && refusals-- > 0 ? EACCES : 0;
    });

    run(current, folder);
    // One callback for each refused try, and none after the lock was obtained.
    QCOMPARE(waits, 3);
    QCOMPARE(describeResults(folder),
             describe(std::optional(
                 current == Operation::Append
                     ? std::vector{sampleRecord(1), sampleRecord(2), sampleRecord(3), sampleRecord(40)}
                     : std::vector{sampleRecord(2), sampleRecord(3)})));
}

// An SMB share bars the bytes that another machine has locked to every other opener for as long
// as it holds the lock: a load refused with EACCES tries again and reads the whole file.
void HostileFolderTest::readBarredByAnotherMachinesLock()
{
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    // Used just for the three records it writes; no removal takes place.
    prepare(Operation::Remove, folder);
    int refused = 0;
    const ScopedHook hook([&refused](Step step, const std::string &) {
        // The comma expression counts the refusal and then yields EACCES. After three of them,
        // reads go through.
        return step == Step::Read && refused < 3 ? (++refused, EACCES) : 0;
    });

    const std::optional<TestRecordList> records = ResultsFile::loadTestRecords(folder);
    QCOMPARE(refused, 3);
    QVERIFY(records);
    QCOMPARE(records->count(), 3);
    // The last record being right shows that the retried load did not stop short.
    QVERIFY(records->at(2) == sampleRecord(3));
}

void HostileFolderTest::linkAtTemporaryName_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("temporaryName");
    QTest::newRow("teststaken.dat2 during a removal")
        << int(Operation::Remove) << QString(ResultsFile::TemporaryFileName);
    // The name contains this process's number. It matches the one the save uses because the data
    // function and the test run in the same process.
    QTest::newRow("questions.dat.new during a save")
        << int(Operation::Save) << QString::fromStdString(QuestionBankFile::temporaryFileName(getpid()));
}

void HostileFolderTest::linkAtTemporaryName()
{
    QFETCH(int, operation);
    QFETCH(QString, temporaryName);
    const auto current = static_cast<Operation>(operation);
    TestFolder dir;
    TestFolder outside;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    const QByteArray victim = "not the suite's file\n";
    writeBytes(outside.dataFolder(), "victim", victim);
    // Has to come before the link is planted: for a save this already runs a save under the same
    // temporary name, which would meet the link too early.
    prepare(current, folder);
    const std::string link = folder.native() + "/" + temporaryName.toStdString();
    QCOMPARE(symlink((outside.path() + "/victim").toLocal8Bit().constData(), link.c_str()), 0);

    run(current, folder);

    QCOMPARE(readBytes(outside.dataFolder(), "victim"), std::optional(victim));
    struct stat entry {};
    // lstat looks at the link itself, so a link still lying there would be found whatever its
    // target.
    QVERIFY2(lstat(link.c_str(), &entry) != 0, "the temporary name is gone afterwards");
    if (current == Operation::Save) {
        QCOMPARE(describeBank(folder), describe(sampleBank(40, 2)));
    } else {
        QCOMPARE(describeResults(folder),
                 describe(std::optional(std::vector{sampleRecord(2), sampleRecord(3)})));
    }
}

void HostileFolderTest::refusedWrites_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("error");
    const std::pair<const char *, Operation> operations[] = {
        {"save", Operation::Save}, {"append", Operation::Append}, {"remove", Operation::Remove}};
    for (const auto &operation : operations) {
        const auto row = [&operation](const char *how, Refusal refusal, int error) {
            QTest::addRow("%s, %s", operation.first, how) << int(operation.second) << int(refusal) << error;
        };
        row("folder mode 0555", Refusal::ReadOnlyFolder, EACCES);
        row("read-only file system", Refusal::ReadOnlyFileSystem, EROFS);
        row("no permission", Refusal::NoPermission, EACCES);
        row("every write finds the disk full", Refusal::FullDiskAtWrites, ENOSPC);
        // An append may fit into the page its file already occupies and then succeed on a full
        // tmpfs, so it gets no such row. That leaves 14 rows.
        if (operation.second != Operation::Append)
            row("small file system filled up", Refusal::SmallFullFileSystem, ENOSPC);
    }
}

void HostileFolderTest::refusedWrites()
{
    QFETCH(int, operation);
    QFETCH(int, refusal);
    QFETCH(int, error);
    const auto current = static_cast<Operation>(operation);
    const auto how = static_cast<Refusal>(refusal);
    TestFolder dir;
    const ExamData::DataFolderPath folder = dir.dataFolder();
    // Mounted before prepare(), because a mount hides what the folder held before. It is also
    // declared after `dir`, so the unmounting comes first at the end.
    const SmallFileSystem small(how == Refusal::SmallFullFileSystem ? folder.native() : std::string());
    if (how == Refusal::SmallFullFileSystem && !small.mounted)
        QSKIP("this process may not mount a file system");
    if (how == Refusal::ReadOnlyFolder && geteuid() == 0)
        QSKIP("permissions do not stop the superuser; the hook rows stand in for them");

    prepare(current, folder);
    const Snapshot old = takeSnapshot(folder);
    const QString oldData = current == Operation::Save ? describeBank(folder) : describeResults(folder);
    // The refusal is set up after the old state has been recorded; earlier, it would have stopped
    // prepare() as well.
    if (how == Refusal::SmallFullFileSystem)
        small.fill();
    if (how == Refusal::ReadOnlyFolder)
        QCOMPARE(chmod(folder.native().c_str(), 0555), 0);

    std::optional<FileSystemError> failure;
    {
        // The hook lives in this inner block only, so that it no longer interferes when the state
        // is compared afterwards.
        const ScopedHook hook(how == Refusal::ReadOnlyFileSystem || how == Refusal::NoPermission
                                  ? failChanges(error)
                              : how == Refusal::FullDiskAtWrites ? failWrites(error)
                                                                 : FileSteps::Hook());
        try {
            run(current, folder);
        } catch (const FileSystemError &caught) {
            failure = caught;
        }
    }
    // Done before the checks, since a failed one returns and would leave the folder without write
    // permission.
    chmod(folder.native().c_str(), 0700);
    QVERIFY2(failure, "the refusal reaches the caller as a FileSystemError");
    QCOMPARE(failure->error(), error);
    // rfind from position 0 tests for a prefix: the path reported must lie inside the folder.
    QVERIFY2(failure->path().rfind(folder.native() + "/", 0) == 0, failure->what());
    QVERIFY2(std::strstr(failure->what(), failure->path().c_str()), failure->what());

    // The filler came after the old snapshot and must go before the new one. In the other rows
    // there is none, and the failure to remove it does not matter.
    std::remove(folder.filePath("filler").c_str());
    Snapshot now = takeSnapshot(folder);
    QCOMPARE(now, old);
    QCOMPARE(current == Operation::Save ? describeBank(folder) : describeResults(folder), oldData);
}

void HostileFolderTest::resultWaitsForALostShare_data()
{
    QTest::addColumn<bool>("oldLocalFile");

    QTest::newRow("an empty mount point") << false;
    QTest::newRow("a mount point with a results file that the share hid") << true;
}

// The data folder is the root of a mount that goes away during the exam: the result is not
// written into the mount point, where the share's return would hide it (neither into a new file
// nor into an old one that was there before the share was mounted), but refused with the
// folder's name; once the share is back the same append records it there.
void HostileFolderTest::resultWaitsForALostShare()
{
    QFETCH(bool, oldLocalFile);
    TestFolder shareDir;
    TestFolder mountDir;
    const ExamData::DataFolderPath share = shareDir.dataFolder();
    const ExamData::DataFolderPath folder = mountDir.dataFolder();
    QuestionBankFile::saveQuestionBank(share, sampleBank(3, 1));
    // Record 2 here, while the exam's result is record 1, so the two cannot be mistaken for each
    // other.
    if (oldLocalFile)
        ResultsFile::appendTestRecord(folder, sampleRecord(2));
    // Both are read before mounting, which hides the folder's own contents.
    const QStringList localEntries = entries(folder);
    const std::optional<TestRecordList> localRecords = ResultsFile::loadTestRecords(folder);
    if (mount(share.native().c_str(), folder.native().c_str(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP("this process may not mount");
    // Taken while the share is mounted, so it identifies the share's root. After unmounting, the
    // same path leads to a different folder.
    const std::optional<FolderIdentity> bankFolder = identityOfFolder(folder);
    QVERIFY(bankFolder);
    QVERIFY(umount2(folder.native().c_str(), MNT_DETACH) == 0);

    try {
        ResultsFile::appendTestRecord(folder, sampleRecord(1), *bankFolder);
        QFAIL("a result was written into the mount point");
    } catch (const FolderChangedError &error) {
        QVERIFY2(std::strstr(error.what(), folder.native().c_str()), error.what());
    }
    QCOMPARE(entries(folder), localEntries);
    QCOMPARE(ResultsFile::loadTestRecords(folder), localRecords);

    QVERIFY(mount(share.native().c_str(), folder.native().c_str(), nullptr, MS_BIND, nullptr) == 0);
    // Binding the same folder again brings back the same identity, so the value taken at the start
    // is still accepted.
    ResultsFile::appendTestRecord(folder, sampleRecord(1), *bankFolder);
    // Unmounted once more so that the last line sees the mount point's own files, not the share's.
    QVERIFY(umount2(folder.native().c_str(), MNT_DETACH) == 0);
    // Exactly one record: the refused append did not reach the share later on.
    QCOMPARE(ResultsFile::loadTestRecords(share)->count(), 1);
    QCOMPARE(ResultsFile::loadTestRecords(folder), localRecords);
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(HostileFolderTest)
#include "HostileFolderTest.moc"
