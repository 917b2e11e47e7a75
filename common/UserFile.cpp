/*
 * Writes the bytes of an export to standard output or to a file, and reads a whole file for an
 * import. Writing a file checks the target, fills a temporary file in the same folder, flushes and
 * closes it, and renames it over the target, so that a reader finds either the old content or the
 * new. Failures up to the rename are thrown as UserFileError; the folder flush after it reports
 * none.
 */
#include "UserFile.h"

#include "DataFolder.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes its descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor)
        : descriptor_(descriptor)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    int Get() const { return descriptor_; }

    // Closes now, for a close that can fail on writing; true when it did not.
    bool Close()
    {
        // The descriptor is forgotten before it is closed, so the destructor cannot close the same
        // number again, even when close fails; by then the number may belong to another file.
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

void WriteStandardOutput(const QByteArray &bytes)
{
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    // fwrite may do no more than fill the stdio buffer, so the flush is needed to bring out errors
    // such as a full disk.
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        throw UserFileError(QStringLiteral("standard output cannot be written"));
}

bool WriteAll(int descriptor, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take fewer bytes than asked: when 4 of 10 are taken, next moves on by 4 and
        // left becomes 6.
        next += written;
        left -= written;
    }
    return true;
}

// The folder's path with every link resolved; empty when it does not exist.
QString RealFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

// In the data folder names are matched by prefix, so a data file's name with a suffix added is
// refused too; in the programs' folder only the setting's exact name is. Comparing resolved
// folders also catches a path that goes through a link.
bool IsSuiteFile(const QString &folder, const QString &name, const QString &dataFolder)
{
    const QString canonicalFolder = RealFolder(folder);
    // A missing folder resolves to an empty path, which must not count as equal to a data folder
    // that is missing as well.
    if (canonicalFolder.isEmpty())
        return false;
    if (canonicalFolder == RealFolder(dataFolder)) {
        for (const char *own : {ExamData::QuestionBankFile::FileName, ExamData::ResultsFile::FileName})
            if (name.startsWith(QLatin1String(own)))
                return true;
    }
    return canonicalFolder == RealFolder(QCoreApplication::applicationDirPath())
        && name == QLatin1String(DataFolder::SettingFileName);
}

// What stands at `path` now, checked before writing: the bits of the file to be replaced, or
// nothing when there is none.
std::optional<mode_t> CheckTarget(const QString &path, const QString &dataFolder)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        throw UserFileError(QStringLiteral("%1 cannot be written: it names a folder").arg(Native(path)));
    if (IsSuiteFile(info.absolutePath(), info.fileName(), dataFolder))
        throw UserFileError(QStringLiteral("%1 is not written: it is one of the exam suite's own files")
                                .arg(Native(path)));
    // lstat looks at the name itself; stat would follow a link, and the link check below could not
    // see it.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw UserFileError(QStringLiteral("%1 cannot be written: %2").arg(Native(path), SystemReason(errno)));
    }
    if (S_ISLNK(status.st_mode))
        throw UserFileError(QStringLiteral("%1 is not written: it is a symbolic link; name the file it points to")
                                .arg(Native(path)));
    if (!S_ISREG(status.st_mode))
        throw UserFileError(QStringLiteral("%1 is not written: it is not a regular file").arg(Native(path)));
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100640 becomes 0640.
    return status.st_mode & 07777;
}

// A new file beside `path`, created exclusively (never through a link) and open for writing.
int CreateTemporary(const QString &path, QByteArray &temporaryName)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A target marks.csv and the random number 42 give .marks.csv.0000002a.tmp. Staying in the
        // target's folder keeps the later rename within one file system.
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        temporaryName = QFile::encodeName(info.absoluteDir().filePath(name));
        const int descriptor =
            ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

void FlushFolder(const QString &path)
{
    // The rename changes the folder, and is sure to outlast a crash only once the folder itself is
    // flushed. A failure here is not reported, as the new content already stands at the path.
    const Descriptor folder(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
}

void ReplaceUserFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    const std::optional<mode_t> mode = CheckTarget(path, dataFolder);
    const auto fail = [&path](int error) {
        return UserFileError(QStringLiteral("%1 cannot be written: %2").arg(Native(path), SystemReason(error)));
    };
    QByteArray temporaryName;
    Descriptor file(CreateTemporary(path, temporaryName));
    if (file.Get() < 0)
        throw fail(errno);
    // A replaced file keeps its bits; a new one has what the umask leaves of 0666.
    const bool written = (!mode || ::fchmod(file.Get(), *mode) == 0) && WriteAll(file.Get(), bytes)
        && ::fsync(file.Get()) == 0 && file.Close()
        && ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0;
    if (!written) {
        // The unlink may overwrite errno, so the cause of the failure is kept first.
        const int error = errno;
        ::unlink(temporaryName.constData());
        throw fail(error);
    }
    FlushFolder(path);
}

} // namespace

UserFileError::UserFileError(const QString &reason)
    : std::runtime_error(reason.toStdString())
{
}

void WriteOutputFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    if (path == QLatin1String("-"))
        WriteStandardOutput(bytes);
    else
        ReplaceUserFile(path, bytes, dataFolder);
}

QByteArray ReadInputFile(const QString &path)
{
    const auto fail = [&path](const QString &reason) {
        return UserFileError(QStringLiteral("%1 cannot be read: %2").arg(Native(path), reason));
    };
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, so that the file
    // type check below is reached.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // fstat asks about the file already open, so the type checked is that of the file read, even
    // if the name is given to another file meanwhile.
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0)
        throw fail(SystemReason(errno));
    if (!S_ISREG(status.st_mode))
        throw fail(QStringLiteral("it is not a regular file"));
    QFile reader;
    // The descriptor stays with file, which closes it; QFile must not close it as well.
    if (!reader.open(file.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw fail(reader.errorString());
    const QByteArray bytes = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        throw fail(reader.errorString());
    return bytes;
}
