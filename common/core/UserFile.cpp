#include "UserFile.h"

#include "DataFolder.h"
#include "Descriptor.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TemporaryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>

#ifdef Q_OS_WIN
#include <QSaveFile>
#include <QScopeGuard>

#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void writeStandardOutput(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    // The bytes are the file's: text mode would turn every "\r\n" of a CSV file into "\r\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        throw UserFileError(QStringLiteral("standard output cannot be written"));
}

// Which file or folder a path leads to, wherever it is mounted (a bind mount or a second mount
// of one share gives the same file another path).
#ifdef Q_OS_WIN

// On Windows the file's full path with every link resolved (names differ in case only).
struct Identity {
    QString canonicalPath;

    friend bool operator==(const Identity &, const Identity &) = default;
};

std::optional<Identity> identityOf(const QString &path, bool followLink)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    const QString named =
        followLink || !info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    return Identity{named.toLower()};
}

#else

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const Identity &, const Identity &) = default;
};

// The entry itself when `followLink` is false.
std::optional<Identity> identityOf(const QString &path, bool followLink)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

#endif

bool isDataFileName(const QString &name)
{
    for (const char *own : {ExamData::QuestionBankFile::FileName, ExamData::ResultsFile::FileName})
        if (name.startsWith(QLatin1String(own)))
            return true;
    return false;
}

// The data files with their temporary files, and the data-folder setting beside the programs.
QStringList suiteFiles(const QString &dataFolder)
{
    QStringList files;
    const QDir folder(dataFolder);
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        if (isDataFileName(name))
            files.append(folder.filePath(name));
    files.append(
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(DataFolder::SettingFileName)));
    return files;
}

// Files are compared, not paths: `path` is one of the suite's files when it is the same file
// under another name, or when its folder is the data folder (or the programs' folder) and its
// name is one of theirs, also before it exists.
bool isSuiteFile(const QString &path, const QString &dataFolder)
{
    const QFileInfo info(path);
    const std::optional<Identity> folder = identityOf(info.absolutePath(), true);
    if (folder && folder == identityOf(dataFolder, true) && isDataFileName(info.fileName()))
        return true;
    if (folder && folder == identityOf(QCoreApplication::applicationDirPath(), true)
        && info.fileName() == QLatin1String(DataFolder::SettingFileName))
        return true;
    const std::optional<Identity> target = identityOf(path, false);
    if (!target)
        return false;
    const QStringList files = suiteFiles(dataFolder);
    return std::any_of(files.begin(), files.end(),
                       [&target](const QString &file) { return identityOf(file, false) == target; });
}

// What the open `reader` holds, all of it.
QByteArray readWhole(QFile &reader, const QString &path)
{
    const QByteArray bytes = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        throw UserFileError(
            QStringLiteral("%1 cannot be read: %2").arg(shownPath(path), reader.errorString()));
    return bytes;
}

// Refuses a path that names a folder or one of the suite's own files.
void checkName(const QString &path, const QString &dataFolder)
{
    if (QFileInfo(path).fileName().isEmpty())
        throw UserFileError(QStringLiteral("%1 cannot be written: it names a folder").arg(shownPath(path)));
    if (isSuiteFile(path, dataFolder))
        throw UserFileError(QStringLiteral("%1 is not written: it is one of the exam suite's own files")
                                .arg(shownPath(path)));
}

QString linkRefusal(const QString &path)
{
    return QStringLiteral("%1 is not written: it is a symbolic link; name the file it points to")
        .arg(shownPath(path));
}

QString readOnlyRefusal(const QString &path)
{
    return QStringLiteral("%1 is not written: it is read-only").arg(shownPath(path));
}

#ifdef Q_OS_WIN

// A link or junction is refused as on Linux; QSaveFile writes a temporary file beside the
// target, flushes it and moves it over the target.
void checkTarget(const QString &path, const QString &dataFolder)
{
    checkName(path, dataFolder);
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        throw UserFileError(linkRefusal(path));
    if (info.exists() && !info.isFile())
        throw UserFileError(
            QStringLiteral("%1 is not written: it is not a regular file").arg(shownPath(path)));
    if (info.exists() && !info.isWritable())
        throw UserFileError(readOnlyRefusal(path));
}

void replaceUserFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    checkTarget(path, dataFolder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserFileError(
            QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), file.errorString()));
}

// The library writes a file of its own, named for this process beside the target (or in the
// temporary folder for standard output) so that the next export removes one that a crash left;
// its bytes are then written as any export's.
void writeUserFileBy(const QString &path, const QString &dataFolder, const LibraryWrite &write)
{
    const bool toStandardOutput = path == QLatin1String("-");
    if (!toStandardOutput)
        checkTarget(path, dataFolder);
    const QFileInfo info(toStandardOutput ? QDir(QDir::tempPath()).filePath(QStringLiteral("export")) : path);
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    const std::string prefix =
        QFile::encodeName(QStringLiteral(".%1.tmp").arg(info.fileName())).toStdString();
    ExamData::TemporaryFile::removeStale(folder, prefix);
    const QString workName = info.absoluteDir().filePath(QFile::decodeName(
        ExamData::TemporaryFile::nameFor(prefix, QCoreApplication::applicationPid()).c_str()));
    const auto removeWork = qScopeGuard([&workName] { QFile::remove(workName); });
    write(workName, info.absolutePath());
    QFile written(workName);
    if (!written.open(QIODevice::ReadOnly))
        throw UserFileError(
            QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), written.errorString()));
    const QByteArray bytes = readWhole(written, workName);
    if (toStandardOutput)
        writeStandardOutput(bytes);
    else
        replaceUserFile(path, bytes, dataFolder);
}

QByteArray readRegularFile(const QString &path)
{
    const auto fail = [&path](const QString &reason) {
        return UserFileError(QStringLiteral("%1 cannot be read: %2").arg(shownPath(path), reason));
    };
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        throw fail(QStringLiteral("it is not a regular file"));
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly))
        throw fail(reader.errorString());
    return readWhole(reader, path);
}

#else

bool writeAll(int descriptor, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

// What stands at `path` now, checked before writing: the bits of the file to be replaced, or
// nothing when there is none.
std::optional<mode_t> checkTarget(const QString &path, const QString &dataFolder)
{
    checkName(path, dataFolder);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw UserFileError(
            QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), systemReason(errno)));
    }
    if (S_ISLNK(status.st_mode))
        throw UserFileError(linkRefusal(path));
    if (!S_ISREG(status.st_mode))
        throw UserFileError(
            QStringLiteral("%1 is not written: it is not a regular file").arg(shownPath(path)));
    // The rename would replace a file that its bits keep from being written, as it needs only the
    // folder: a file that nobody may write, or that this user may not, is left as it is.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw UserFileError(readOnlyRefusal(path));
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        throw UserFileError(
            QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), systemReason(errno)));
    return status.st_mode & 07777;
}

// A new file beside `path`, created exclusively (never through a link) and open for writing. It
// is named for this host and process, so that a later export can tell one that a crash left
// behind, and removes those.
int createTemporary(const QString &path, QByteArray &temporaryName)
{
    const QFileInfo info(path);
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    const std::string prefix =
        QFile::encodeName(QStringLiteral(".%1.tmp").arg(info.fileName())).toStdString();
    ExamData::TemporaryFile::removeStale(folder, prefix);
    temporaryName = QFile::encodeName(info.absoluteDir().filePath(
        QFile::decodeName(ExamData::TemporaryFile::nameFor(prefix, ::getpid()).c_str())));
    // A file of this name is what an earlier export of a process with this id left.
    ::unlink(temporaryName.constData());
    return ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

void flushFolder(const QString &path)
{
    const Descriptor folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

UserFileError writeFailure(const QString &path, int error)
{
    return UserFileError(
        QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), systemReason(error)));
}

// The new file beside `path`, open for writing with the bits of the file it replaces; commit()
// puts it in the place of `path`, and until then it is removed when this ends.
class Replacement {
public:
    Replacement(const QString &path, const QString &dataFolder)
        : m_path(path)
        , m_mode(checkTarget(path, dataFolder))
        , m_file(createTemporary(path, m_temporaryName))
    {
        if (m_file.get() < 0)
            throw writeFailure(m_path, errno);
        // A replaced file keeps its bits; a new one has what the umask leaves of 0666.
        if (m_mode && ::fchmod(m_file.get(), *m_mode) != 0) {
            const int error = errno;
            ::unlink(m_temporaryName.constData());
            throw writeFailure(m_path, error);
        }
    }
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement()
    {
        if (!m_committed)
            ::unlink(m_temporaryName.constData());
    }

    int descriptor() const { return m_file.get(); }

    [[noreturn]] void fail(int error) { throw writeFailure(m_path, error); }

    void commit()
    {
        if (::fsync(m_file.get()) != 0 || !m_file.close()
            || ::rename(m_temporaryName.constData(), QFile::encodeName(m_path).constData()) != 0)
            fail(errno);
        m_committed = true;
        flushFolder(m_path);
    }

private:
    const QString m_path;
    const std::optional<mode_t> m_mode;
    QByteArray m_temporaryName;
    Descriptor m_file;
    bool m_committed = false;
};

void replaceUserFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    Replacement replacement(path, dataFolder);
    if (!writeAll(replacement.descriptor(), bytes))
        replacement.fail(errno);
    replacement.commit();
}

// A name that opens the file of `descriptor` itself, whatever stands at its own name meanwhile.
QString nameOfDescriptor(int descriptor)
{
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
}

// A file without a name in the temporary folder, which nothing outlives; open for reading and
// writing.
int anonymousFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int file = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
        return file;
    QByteArray pattern = folder + "/.export.XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.constData());
    return named;
}

QByteArray readAll(int descriptor)
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw UserFileError(
                QStringLiteral("standard output cannot be written: %1").arg(systemReason(errno)));
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        offset += got;
    }
}

// The library opens the temporary file beside the target through its descriptor, so that no
// link put at the temporary file's name can lead its writing elsewhere, and its own temporary
// files go beside the target; for standard output both go to a file without a name.
void writeUserFileBy(const QString &path, const QString &dataFolder, const LibraryWrite &write)
{
    if (path == QLatin1String("-")) {
        const Descriptor file(anonymousFile());
        if (file.get() < 0)
            throw UserFileError(
                QStringLiteral("standard output cannot be written: %1").arg(systemReason(errno)));
        write(nameOfDescriptor(file.get()), QDir::tempPath());
        writeStandardOutput(readAll(file.get()));
        return;
    }
    Replacement replacement(path, dataFolder);
    write(nameOfDescriptor(replacement.descriptor()), QFileInfo(path).absolutePath());
    replacement.commit();
}

QByteArray readRegularFile(const QString &path)
{
    const auto fail = [&path](const QString &reason) {
        return UserFileError(QStringLiteral("%1 cannot be read: %2").arg(shownPath(path), reason));
    };
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0)
        throw fail(systemReason(errno));
    if (!S_ISREG(status.st_mode))
        throw fail(QStringLiteral("it is not a regular file"));
    QFile reader;
    if (!reader.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw fail(reader.errorString());
    return readWhole(reader, path);
}

#endif

} // namespace

UserFileError::UserFileError(const QString &reason)
    : std::runtime_error(reason.toStdString())
{
}

void writeOutputFile(const QString &path, const QByteArray &bytes, const ExamData::DataFolderPath &dataFolder)
{
    if (path == QLatin1String("-"))
        writeStandardOutput(bytes);
    else
        replaceUserFile(path, bytes, folderText(dataFolder));
}

void writeOutputFileBy(const QString &path, const ExamData::DataFolderPath &dataFolder,
                       const LibraryWrite &write)
{
    writeUserFileBy(path, folderText(dataFolder), write);
}

QByteArray readInputFile(const QString &path)
{
    return readRegularFile(path);
}

QString writtenText(const QString &path)
{
    return QStringLiteral("Written to %1.").arg(shownPath(QFileInfo(path).absoluteFilePath()));
}
