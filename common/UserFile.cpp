#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void WriteStandardOutput(const QByteArray &bytes)
{
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        throw UserFileError(QStringLiteral("standard output cannot be written"));
}

} // namespace

UserFileError::UserFileError(const QString &reason)
    : std::runtime_error(reason.toStdString())
{
}

void WriteOutputFile(const QString &path, const QByteArray &bytes)
{
    if (path == QLatin1String("-")) {
        WriteStandardOutput(bytes);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserFileError(QStringLiteral("%1 cannot be written: %2").arg(Native(path), file.errorString()));
}

QByteArray ReadInputFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserFileError(QStringLiteral("%1 cannot be read: %2").arg(Native(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UserFileError(QStringLiteral("%1 cannot be read: %2").arg(Native(path), file.errorString()));
    return bytes;
}
