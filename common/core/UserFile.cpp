#include "UserFile.h"

#include "DataFileError.h"
#include "DataFolder.h"
#include "Messages.h"
#include "NamedFile.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

QString qtPath(const std::string &path)
{
    return QString::fromStdString(path);
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void writeStandardOutput(const QByteArray &bytes)
{
    if (!ExamData::NamedFile::writeStandardOutput(std::string_view(bytes.constData(), bytes.size())))
        throw UserFileError(QStringLiteral("standard output cannot be written"));
}

std::optional<ExamData::NamedFile::Identity> identityOf(const QString &path, bool followLink)
{
    return ExamData::NamedFile::identityAt(DataFolder::nativePath(path), followLink);
}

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
    const std::optional<ExamData::NamedFile::Identity> folder = identityOf(info.absolutePath(), true);
    if (folder && folder == identityOf(dataFolder, true) && isDataFileName(info.fileName()))
        return true;
    if (folder && folder == identityOf(QCoreApplication::applicationDirPath(), true)
        && info.fileName() == QLatin1String(DataFolder::SettingFileName))
        return true;
    const std::optional<ExamData::NamedFile::Identity> target = identityOf(path, false);
    if (!target)
        return false;
    const QStringList files = suiteFiles(dataFolder);
    return std::any_of(files.begin(), files.end(),
                       [&target](const QString &file) { return identityOf(file, false) == target; });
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

// The system's reason for a failed call, else the library's sentence.
QString reasonOf(const ExamData::DataFileError &error)
{
    const auto *system = dynamic_cast<const ExamData::FileSystemError *>(&error);
    return system ? systemReason(system->error()) : QString::fromStdString(error.what());
}

UserFileError writeFailure(const QString &path, const ExamData::DataFileError &error)
{
    if (path == QLatin1String("-"))
        return UserFileError(QStringLiteral("standard output cannot be written: %1").arg(reasonOf(error)));
    return UserFileError(QStringLiteral("%1 cannot be written: %2").arg(shownPath(path), reasonOf(error)));
}

// Refuses, before anything is written, a target that is not a regular file or that nobody or
// this user may not write: the rename would replace it all the same, as it needs only the folder.
void checkTarget(const QString &path, const QString &dataFolder)
{
    checkName(path, dataFolder);
    using ExamData::NamedFile::Target;
    switch (ExamData::NamedFile::targetAt(DataFolder::nativePath(path))) {
    case Target::Absent:
    case Target::Writable:
        return;
    case Target::SymbolicLink:
        throw UserFileError(linkRefusal(path));
    case Target::NotRegularFile:
        throw UserFileError(
            QStringLiteral("%1 is not written: it is not a regular file").arg(shownPath(path)));
    case Target::ReadOnly:
        throw UserFileError(readOnlyRefusal(path));
    }
}

// The replacement of `path`, once its target is checked.
ExamData::NamedFile::Replacement replacementOf(const QString &path, const QString &dataFolder)
{
    checkTarget(path, dataFolder);
    const QFileInfo info(path);
    return ExamData::NamedFile::Replacement(DataFolder::nativePath(info.absolutePath()),
                                            DataFolder::nativePath(info.fileName()));
}

void replaceUserFile(const QString &path, const QByteArray &bytes, const QString &dataFolder)
{
    try {
        ExamData::NamedFile::Replacement replacement = replacementOf(path, dataFolder);
        replacement.write(std::string_view(bytes.constData(), bytes.size()));
        replacement.commit();
    } catch (const ExamData::DataFileError &error) {
        throw writeFailure(path, error);
    }
}

// The library writes the temporary file beside the target through a name that no link put at
// the temporary file's own name can lead elsewhere, and its own temporary files go beside the
// target; for standard output both go to a file of this process's own in the temporary folder.
void writeUserFileBy(const QString &path, const QString &dataFolder, const LibraryWrite &write)
{
    try {
        if (path == QLatin1String("-")) {
            ExamData::NamedFile::Scratch scratch(DataFolder::nativePath(QDir::tempPath()));
            write(qtPath(scratch.nameForLibrary()), QDir::tempPath());
            const std::string bytes = scratch.readAll();
            writeStandardOutput(QByteArray::fromStdString(bytes));
            return;
        }
        ExamData::NamedFile::Replacement replacement = replacementOf(path, dataFolder);
        write(qtPath(replacement.nameForLibrary()), QFileInfo(path).absolutePath());
        replacement.commit();
    } catch (const ExamData::DataFileError &error) {
        throw writeFailure(path, error);
    }
}

QByteArray readRegularFile(const QString &path)
{
    try {
        return QByteArray::fromStdString(ExamData::NamedFile::readWhole(DataFolder::nativePath(path)));
    } catch (const ExamData::NotRegularFileError &) {
        throw UserFileError(
            QStringLiteral("%1 cannot be read: it is not a regular file").arg(shownPath(path)));
    } catch (const ExamData::DataFileError &error) {
        throw UserFileError(QStringLiteral("%1 cannot be read: %2").arg(shownPath(path), reasonOf(error)));
    }
}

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
