// A data folder that works against the library: links planted at the temporary names, a folder
// that takes no writes, a full disk. The old data stays intact and the caller hears why.
#include "Robustness.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExamData;
using namespace Robustness;
using FileSteps::Step;

namespace {

enum class Operation { Save, Append, Remove };

void Prepare(Operation operation, const std::string &folder)
{
    if (operation == Operation::Save) {
        QuestionBankFile::SaveQuestionBank(folder, SampleBank(3, 1));
        return;
    }
    for (int number = 1; number <= 3; ++number)
        ResultsFile::AppendTestRecord(folder, SampleRecord(number));
}

void Run(Operation operation, const std::string &folder)
{
    switch (operation) {
    case Operation::Save:
        QuestionBankFile::SaveQuestionBank(folder, SampleBank(40, 2));
        break;
    case Operation::Append:
        ResultsFile::AppendTestRecord(folder, SampleRecord(40));
        break;
    case Operation::Remove:
        ResultsFile::RemoveTestRecord(folder, 0, SampleRecord(1));
        break;
    }
}

// How the folder refuses to take the operation's writes.
enum class Refusal { ReadOnlyFolder, ReadOnlyFileSystem, NoPermission, FullDiskAtWrites, SmallFullFileSystem };

// A hook that fails every step which changes the folder, as a read-only file system would.
FileSteps::Hook FailChanges(int error)
{
    return [error](Step step, const std::string &path) {
        const bool changes = step == Step::Write || step == Step::Rename || step == Step::Unlink
                             || (step == Step::Open && access(path.c_str(), F_OK) != 0);
        return changes ? error : 0;
    };
}

FileSteps::Hook FailWrites(int error)
{
    return [error](Step step, const std::string &) { return step == Step::Write ? error : 0; };
}

// A tmpfs mounted over a folder for the lifetime of the object, when this process may mount.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string &folder)
        : Folder(folder)
        , Mounted(mount("exam-test", folder.c_str(), "tmpfs", 0, "size=64k") == 0)
    {
    }
    ~SmallFileSystem()
    {
        if (Mounted)
            umount2(Folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Takes every free block with a filler file.
    void Fill() const
    {
        const std::string filler = Folder + "/filler";
        FILE *file = std::fopen(filler.c_str(), "wb");
        QVERIFY(file);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        std::fclose(file);
    }

    const std::string Folder;
    const bool Mounted;
};

} // namespace

class HostileFolderTest : public QObject {
    Q_OBJECT

private slots:
    void linkAtTemporaryName_data();
    void linkAtTemporaryName();
    void refusedWrites_data();
    void refusedWrites();
};

void HostileFolderTest::linkAtTemporaryName_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("temporaryName");
    QTest::newRow("teststaken.dat2 during a removal") << int(Operation::Remove) << QString(ResultsFile::TemporaryFileName);
    QTest::newRow("questions.dat.new during a save") << int(Operation::Save)
                                                  << QString::fromStdString(QuestionBankFile::TemporaryFileName(getpid()));
}

void HostileFolderTest::linkAtTemporaryName()
{
    QFETCH(int, operation);
    QFETCH(QString, temporaryName);
    const auto current = static_cast<Operation>(operation);
    QTemporaryDir dir;
    QTemporaryDir outside;
    const std::string folder = dir.path().toStdString();
    const QByteArray victim = "not the suite's file\n";
    WriteBytes(outside.path().toStdString(), "victim", victim);
    Prepare(current, folder);
    const std::string link = folder + "/" + temporaryName.toStdString();
    QCOMPARE(symlink((outside.path() + "/victim").toLocal8Bit().constData(), link.c_str()), 0);

    Run(current, folder);

    QCOMPARE(ReadBytes(outside.path().toStdString(), "victim"), std::optional(victim));
    struct stat entry {};
    QVERIFY2(lstat(link.c_str(), &entry) != 0, "the temporary name is gone afterwards");
    if (current == Operation::Save) {
        QCOMPARE(DescribeBank(folder), Describe(SampleBank(40, 2)));
    } else {
        QCOMPARE(DescribeResults(folder), Describe(std::optional(std::vector{SampleRecord(2), SampleRecord(3)})));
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
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const SmallFileSystem small(how == Refusal::SmallFullFileSystem ? folder : std::string());
    if (how == Refusal::SmallFullFileSystem && !small.Mounted)
        QSKIP("this process may not mount a file system");
    if (how == Refusal::ReadOnlyFolder && geteuid() == 0)
        QSKIP("permissions do not stop the superuser; the hook rows stand in for them");

    Prepare(current, folder);
    const Snapshot old = TakeSnapshot(folder);
    const QString oldData = current == Operation::Save ? DescribeBank(folder) : DescribeResults(folder);
    if (how == Refusal::SmallFullFileSystem)
        small.Fill();
    if (how == Refusal::ReadOnlyFolder)
        QCOMPARE(chmod(folder.c_str(), 0555), 0);

    std::optional<FileSystemError> failure;
    {
        const ScopedHook hook(how == Refusal::ReadOnlyFileSystem || how == Refusal::NoPermission ? FailChanges(error)
                              : how == Refusal::FullDiskAtWrites                                  ? FailWrites(error)
                                                                                                  : FileSteps::Hook());
        try {
            Run(current, folder);
        } catch (const FileSystemError &caught) {
            failure = caught;
        }
    }
    chmod(folder.c_str(), 0700);
    QVERIFY2(failure, "the refusal reaches the caller as a FileSystemError");
    QCOMPARE(failure->Error(), error);
    QVERIFY2(failure->Path().rfind(folder + "/", 0) == 0, failure->what());
    QVERIFY2(std::strstr(failure->what(), failure->Path().c_str()), failure->what());

    std::remove((folder + "/filler").c_str());
    Snapshot now = TakeSnapshot(folder);
    QCOMPARE(now, old);
    QCOMPARE(current == Operation::Save ? DescribeBank(folder) : DescribeResults(folder), oldData);
}

QTEST_GUILESS_MAIN(HostileFolderTest)
#include "HostileFolderTest.moc"
