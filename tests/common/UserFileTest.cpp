/*
 * Checks writing and reading of user-named files against a real folder tree: exact bytes, kept
 * permission bits, refused targets, and the temporary files written beside a target. A fresh tree
 * is built before every test function and every data row, so a test may change files without
 * affecting the next. The refusal rows name paths in that tree; each path is tried through both
 * writing functions, and the tree is then compared with its earlier state. POSIX calls set up what
 * Qt does not offer here: hard links, pipes, modes, mounts and a process that has ended.
 */
#include "UserFile.h"
#include "DataFolder.h"
#include "TemporaryFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The data folder mounted a second time at `at` while the object lives, where this process may
// mount.
class BindMount {
public:
    // The folder is made first because a mount needs an existing directory to sit on; if that
    // fails, no mount is tried. A refused mount is no error here: the object lives on with an
    // empty folder at `at`, and mounted() tells the caller.
    BindMount(const QString &folder, const QString &at)
        : m_at(QFile::encodeName(at))
        , m_mounted(
              QDir().mkdir(at)
              && ::mount(QFile::encodeName(folder).constData(), m_at.constData(), nullptr, MS_BIND, nullptr)
                     == 0)
    {
    }
    // A copy would unmount and remove the same folder a second time.
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;
    ~BindMount()
    {
        // The unmount must come before the rmdir, since a mount point cannot be removed.
        // MNT_DETACH takes the mount out of the tree even while something in it is still open.
        // rmdir removes only an empty directory, so it cannot delete the data folder's files.
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
        ::rmdir(m_at.constData());
    }
    bool mounted() const { return m_mounted; }

private:
    // Declared before m_mounted because members are initialised in this order and the mount call
    // reads this path.
    const QByteArray m_at;
    const bool m_mounted;
};

} // namespace

// The files a user names for an export: what may be written, what is refused, and that a
// refusal or a failure leaves every file as it was.
class UserFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesAndReplaces();
    void keepsTheBitsOfAReplacedFile();
    void refused_data();
    void refused();
    void writtenByALibrary();
    void readRefusesAPipe();
    void removesTemporaryFilesOfGoneExports();

private:
    QString in(const QString &name) const { return m_folder->filePath(name); }
    // The data folder, "data" in the test's folder.
    ExamData::DataFolderPath dataFolder() const { return DataFolder::fromText(in(QStringLiteral("data"))); }

    // Held by pointer so that init() can put a new folder in its place; the assignment destroys
    // the previous folder with its files.
    std::unique_ptr<TestFolder> m_folder;
};

void UserFileTest::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("data")));
    QVERIFY(m_folder->write(QStringLiteral("data/questions.dat"), "bank"));
    QVERIFY(m_folder->write(QStringLiteral("data/teststaken.dat"), "results"));
    // Both symbolic links have relative targets, which resolve from the folder that holds the
    // link, so they stay inside the test's folder.
    QVERIFY(QFile::link(QStringLiteral("data"), in(QStringLiteral("linked data"))));
    QVERIFY(QFile::link(QStringLiteral("data/teststaken.dat"), in(QStringLiteral("results.csv"))));
    // A second name for the same file, one that is not a data file's name: only the file's
    // identity, not its path, shows what it is.
    QVERIFY(::link(QFile::encodeName(in(QStringLiteral("data/teststaken.dat"))).constData(),
                   QFile::encodeName(in(QStringLiteral("data/results.csv"))).constData())
            == 0);
    QVERIFY(::mkfifo(QFile::encodeName(in(QStringLiteral("pipe"))).constData(), 0600) == 0);
    QVERIFY(m_folder->write(QStringLiteral("read-only.csv"), "other work"));
    // Renaming a new file over this one would need write permission on the folder only, so the
    // mode by itself does not prevent a replacement.
    QVERIFY(::chmod(QFile::encodeName(in(QStringLiteral("read-only.csv"))).constData(), 0444) == 0);
}

// A new file and a replaced one hold exactly the bytes, and no temporary file stays beside them.
void UserFileTest::writesAndReplaces()
{
    const QString path = in(QStringLiteral("out.csv"));
    writeOutputFile(path, "first", dataFolder());
    QCOMPARE(m_folder->read(QStringLiteral("out.csv")), QByteArray("first"));
    writeOutputFile(path, "second", dataFolder());
    QCOMPARE(m_folder->read(QStringLiteral("out.csv")), QByteArray("second"));
    // entries() includes hidden names, so a leftover temporary file starting with a dot would make
    // this list differ.
    QCOMPARE(m_folder->entries(),
             (QStringList{"data", "linked data", "out.csv", "pipe", "read-only.csv", "results.csv"}));
}

// 0640 is neither the 0644 that a umask of 022 commonly gives a new file nor the 0600 of a private
// temporary file, so finding it afterwards shows that the old file's bits were carried over.
void UserFileTest::keepsTheBitsOfAReplacedFile()
{
    const QString path = in(QStringLiteral("out.csv"));
    QVERIFY(m_folder->write(QStringLiteral("out.csv"), "old"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    writeOutputFile(path, "new", dataFolder());
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    // st_mode also holds the file type: a regular file reads 0100640, and the mask leaves 0640.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(m_folder->read(QStringLiteral("out.csv")), QByteArray("new"));
}

void UserFileTest::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    const QString own = QStringLiteral("it is one of the exam suite's own files");
    QTest::newRow("the question bank") << "data/questions.dat" << own;
    QTest::newRow("the results file") << "data/teststaken.dat" << own;
    // No such file exists in the tree, so this refusal has to come from the name and its folder,
    // not from comparing files.
    QTest::newRow("a removal's temporary file") << "data/teststaken.dat2" << own;
    QTest::newRow("a data file through a linked folder") << "linked data/questions.dat" << own;
    QTest::newRow("a hard link to a data file") << "data/results.csv" << own;
    QTest::newRow("a data file through a bind mount") << "mounted data/teststaken.dat" << own;
    QTest::newRow("a temporary file through a bind mount") << "mounted data/teststaken.dat2" << own;
    QTest::newRow("a link to a data file") << "results.csv"
                                           << "it is a symbolic link";
    QTest::newRow("a pipe") << "pipe"
                            << "it is not a regular file";
    QTest::newRow("a folder") << "data"
                              << "it is not a regular file";
    QTest::newRow("a missing folder") << "missing/out.csv"
                                      << "cannot be written: No such file or directory";
    QTest::newRow("a read-only file") << "read-only.csv"
                                      << "is not written: it is read-only";
}

// Both ways of writing refuse alike, whether the bytes are given or a library writes them.
void UserFileTest::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    // Made before the listing below and alive until the function ends, so "mounted data" is in
    // both listings, whether or not the mount succeeded. Only the rows that go through it are
    // skipped without it.
    const BindMount mount(in(QStringLiteral("data")), in(QStringLiteral("mounted data")));
    if (name.startsWith(QLatin1String("mounted data/")) && !mount.mounted())
        QSKIP("this process may not mount");
    const QStringList before = m_folder->entries();
    const std::function<void()> writes[] = {
        [&] { writeOutputFile(in(name), "overwritten", dataFolder()); },
        [&] {
            writeOutputFileBy(in(name), dataFolder(), [](const QString &file, const QString &) {
                QFile written(file);
                QVERIFY(written.open(QIODevice::WriteOnly) && written.write("overwritten") == 11);
            });
        },
    };
    for (const auto &write : writes) {
        try {
            write();
            QFAIL("the file was written");
        } catch (const UserFileError &error) {
            const QString message = QString::fromStdString(error.what());
            // The message has to open with the path as the user gave it, then hold the row's
            // reason somewhere after or around it.
            QVERIFY2(message.startsWith(in(name)) && message.contains(reason), qPrintable(message));
        }
    }
    QCOMPARE(m_folder->read(QStringLiteral("data/questions.dat")), QByteArray("bank"));
    QCOMPARE(m_folder->read(QStringLiteral("data/teststaken.dat")), QByteArray("results"));
    QCOMPARE(m_folder->read(QStringLiteral("read-only.csv")), QByteArray("other work"));
    QCOMPARE(m_folder->entries(), before);
    // entries() lists the top folder only, so the data folder is listed separately to catch a file
    // left in there, such as teststaken.dat2.
    QCOMPARE(QDir(in(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"questions.dat", "results.csv", "teststaken.dat"}));
}

// A library that opens its file by name writes the temporary file beside the target, through a
// name that a link put at the temporary file's own name does not divert; its own temporary files
// go beside the target too. A failure of the library leaves nothing.
void UserFileTest::writtenByALibrary()
{
    const QString path = in(QStringLiteral("out.xlsx"));
    QVERIFY(m_folder->write(QStringLiteral("out.xlsx"), "old"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(m_folder->write(QStringLiteral("victim"), "kept"));
    writeOutputFileBy(path, dataFolder(), [this](const QString &name, const QString &folder) {
        QCOMPARE(folder, m_folder->path());
        // The temporary file's name starts with a dot, so it is found only with QDir::Hidden.
        const QStringList temporary =
            QDir(folder).entryList({QStringLiteral(".out.xlsx.tmp.*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(temporary.size(), 1);
        const QByteArray temporaryPath = QFile::encodeName(in(temporary.first()));
        // The real temporary file is moved aside and a link to "victim" takes its name. Had `name`
        // been that plain path, the write below would land in "victim". The last rename replaces
        // the link itself, not the file it points to, so the export can finish as usual.
        QVERIFY(
            ::rename(temporaryPath.constData(), QFile::encodeName(in(QStringLiteral("moved"))).constData())
            == 0);
        QVERIFY(::symlink("victim", temporaryPath.constData()) == 0);
        QFile written(name);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write("new") == 3);
        QVERIFY(
            ::rename(QFile::encodeName(in(QStringLiteral("moved"))).constData(), temporaryPath.constData())
            == 0);
    });
    QCOMPARE(m_folder->read(QStringLiteral("out.xlsx")), QByteArray("new"));
    QCOMPARE(m_folder->read(QStringLiteral("victim")), QByteArray("kept"));
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));

    const QStringList before = m_folder->entries();
    // The callback opens its file and then throws, so the failure comes after the temporary file
    // exists; the listing must still match and the target must keep the bytes of the previous
    // export.
    QVERIFY_THROWS_EXCEPTION(UserFileError,
                             writeOutputFileBy(path, dataFolder(), [](const QString &name, const QString &) {
                                 QFile(name).open(QIODevice::WriteOnly);
                                 throw UserFileError(QStringLiteral("the library failed"));
                             }));
    QCOMPARE(m_folder->entries(), before);
    QCOMPARE(m_folder->read(QStringLiteral("out.xlsx")), QByteArray("new"));
}

// Reading a pipe would wait for a writer that never comes.
void UserFileTest::readRefusesAPipe()
{
    try {
        readInputFile(in(QStringLiteral("pipe")));
        QFAIL("the pipe was read");
    } catch (const UserFileError &error) {
        QVERIFY(QString::fromStdString(error.what()).endsWith(QStringLiteral("it is not a regular file")));
    }
    // The suite's own files are refused as targets only; reading one works.
    QCOMPARE(readInputFile(in(QStringLiteral("data/questions.dat"))), QByteArray("bank"));
}

// An export killed before its rename leaves its temporary file; the next export beside it removes
// those of this host's processes that are gone, and leaves those that may still be written.
void UserFileTest::removesTemporaryFilesOfGoneExports()
{
    // The child leaves through _exit, which skips the exit handlers and buffered output it shares
    // with the parent. waitpid then reaps it; until that is done, a zombie would still hold the
    // process number and look alive.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    QCOMPARE(waitpid(gone, nullptr, 0), gone);
    const std::string prefix = ".out.csv.tmp";
    const QString stale = QString::fromStdString(ExamData::TemporaryFile::nameFor(prefix, gone));
    // Two names that must survive: one of a live process other than this one, the parent, and one
    // with the ended process's number under another host's name, where a number says nothing about
    // processes here.
    const QStringList kept{QString::fromStdString(ExamData::TemporaryFile::nameFor(prefix, getppid())),
                           QString::fromStdString(prefix + ".another-host." + std::to_string(gone))};
    for (const QString &name : kept + QStringList{stale})
        QVERIFY(m_folder->write(name, "an export's bytes"));

    // The clean-up is not called directly: it happens as part of this ordinary export to the name
    // that the prefix belongs to.
    writeOutputFile(in(QStringLiteral("out.csv")), "new", dataFolder());
    QCOMPARE(m_folder->read(QStringLiteral("out.csv")), QByteArray("new"));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(in(name)), qPrintable(name));
    QVERIFY(!QFile::exists(in(stale)));
}

QTEST_GUILESS_MAIN(UserFileTest)
#include "UserFileTest.moc"
