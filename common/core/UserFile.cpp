#include "UserFile.h"

#include "DataFolder.h"
#include "Descriptor.h"
#include "Messages.h"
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

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void writeStandardOutput(const QByteArray &bytes)
{
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        throw UserFileError(QStringLiteral("standard output cannot be written"));
}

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

// The folder's path with every link resolved; empty when it does not exist.
QString realFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

bool isSuiteFile(const QString &folder, const QString &name, const QString &dataFolder)
{
    const QString canonicalFolder = realFolder(folder);
    if (canonicalFolder.isEmpty())
        return false;
    if (canonicalFolder == realFolder(dataFolder)) {
        for (const char *own : {ExamData::QuestionBankFile::FileName, ExamData::ResultsFile::FileName})
            if (name.startsWith(QLatin1String(own)))
                return true;
    }
    return canonicalFolder == realFolder(QCoreApplication::applicationDirPath())
           && name == QLatin1String(DataFolder::SettingFileName);
}

// What stands at `path` now, checked before writing: the bits of the file to be replaced, or
// nothing when there is none.
std::optional<mode_t> checkTarget(const QString &path, const QString &dataFolder)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        throw UserFileError(QStringLiteral("%1 cannot be written: it names a folder").arg(shownPath(path)));
    if (isSuiteFile(info.absolutePath(), info.fileName(), dataFolder))
        throw UserFileError(QStringLiteral("%1 is not written: it is one of the exam suite's own files")
                                .arg(shownPath(path)));
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw UserFileError(
            QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), systemReason(errno)));
    }
    if (S_ISLNK(status.st_mode))
        throw UserFileError(
            QStringLiteral("%1 is not written: it is a symbolic link; name the file it points to")
                .arg(shownPath(path)));
    if (!S_ISREG(status.st_mode))
        throw UserFileError(
            QStringLiteral("%1 is not written: it is not a regular file").arg(shownPath(path)));
    return status.st_mode & 07777;
}

// A new file beside `path`, created exclusively (never through a link) and open for writing.
int createTemporary(const QString &path, QByteArray &temporaryName)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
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

void flushFolder(const QString &path)
{
    const Descriptor folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

void replaceUserFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    const std::optional<mode_t> mode = checkTarget(path, dataFolder);
    const auto fail = [&path](int error) {
        return UserFileError(
            QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), systemReason(error)));
    };
    QByteArray temporaryName;
    Descriptor file(createTemporary(path, temporaryName));
    if (file.get() < 0)
        throw fail(errno);
    // A replaced file keeps its bits; a new one has what the umask leaves of 0666.
    const bool written = (!mode || ::fchmod(file.get(), *mode) == 0) && writeAll(file.get(), bytes)
                         && ::fsync(file.get()) == 0 && file.close()
                         && ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        throw fail(error);
    }
    flushFolder(path);
}

} // namespace

UserFileError::UserFileError(const QString &reason)
    : std::runtime_error(reason.toStdString())
{
}

void writeOutputFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    if (path == QLatin1String("-"))
        writeStandardOutput(bytes);
    else
        replaceUserFile(path, bytes, dataFolder);
}

QByteArray readInputFile(const QString &path)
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
    const QByteArray bytes = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        throw fail(reader.errorString());
    return bytes;
}

QString writtenText(const QString &path)
{
    return QStringLiteral("Written to %1.").arg(shownPath(QFileInfo(path).absoluteFilePath()));
}
