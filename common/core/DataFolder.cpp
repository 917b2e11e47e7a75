#include "DataFolder.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace DataFolder {

namespace {

#ifndef Q_OS_WIN
QString untrustedText(const std::string &reason)
{
    return QStringLiteral(
               "the folder it names cannot be trusted with the results: %1 (the data folder, every "
               "folder above it and every symbolic link on the way must belong to root or to the "
               "owner of the programs, and nobody outside its owner and group may change it)")
        .arg(QString::fromLocal8Bit(reason));
}
#endif

// The system's reason why the folder cannot be looked at, such as "Transport endpoint is not
// connected" for a dead mount; empty when it can.
QString unreachableFolderReason(const ExamData::DataFolderPath &folder)
{
#ifdef Q_OS_WIN
    if (::GetFileAttributesW(reinterpret_cast<const wchar_t *>(folderText(folder).utf16()))
        != INVALID_FILE_ATTRIBUTES)
        return {};
    return qt_error_string(int(::GetLastError()));
#else
    struct stat status {};
    if (::stat(folder.native().c_str(), &status) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

} // namespace

Choice resolve(const QString &programFolder)
{
    const ExamData::DataFolderPath programs = fromText(programFolder);
    const ExamData::Installation::DataFolderSetting setting =
        ExamData::Installation::readDataFolderSetting(programs.native());
    if (!setting.present)
        return {programs, {}, {}};
    if (!setting.problem.empty())
        return {programs, QString::fromLocal8Bit(setting.problem), {}};
    // A share that is gone, or a dead mount, is not a folder that someone else could have planted:
    // the files beside the programs are no stand-in for the office's data.
    const ExamData::DataFolderPath named(setting.folder);
    if (const QString reason = unreachableFolderReason(named); !reason.isEmpty())
        return {named, {}, reason};
#ifndef Q_OS_WIN // a Windows folder's access list is not evaluated: see Installation
    // The folder it names gets everybody's results, so it must be as trustworthy as the setting;
    // the programs then use it as it was vetted, with no link left on the way.
    struct stat owner {};
    if (::stat(programs.native().c_str(), &owner) != 0)
        return {programs, untrustedText(std::strerror(errno)), {}};
    const ExamData::Installation::TrustedFolder trusted =
        ExamData::Installation::vetDataFolder(setting.folder, owner.st_uid);
    if (!trusted.problem.empty())
        return {programs, untrustedText(trusted.problem), {}};
    return {ExamData::DataFolderPath(trusted.path), {}, {}};
#else
    return {named, {}, {}};
#endif
}

QString unreachableReason(const QString &programFolder, const Choice &choice)
{
    return QStringLiteral("the data folder %1, which the setting %2/%3 names, cannot be reached: %4")
        .arg(folderText(choice.folder), programFolder, QLatin1String(SettingFileName), choice.unreachable);
}

std::optional<QString> examRecorder(const QString &programFolder)
{
#ifdef Q_OS_WIN
    // The recorder lets people outside the data folder's group take exams under Linux's user
    // accounts; the Windows build has none, and its data folder's access is the access list's.
    (void)programFolder;
    return std::nullopt;
#else
    struct stat status {};
    const QByteArray setting =
        QFile::encodeName(programFolder + QLatin1Char('/') + QLatin1String(RecorderSettingName));
    if (::lstat(setting.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return programFolder + QLatin1Char('/') + QLatin1String(RecorderProgramName);
#endif
}

ExamData::DataFolderPath ofThisProgram(Messages &messages)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const Choice choice = resolve(programFolder);
    if (!choice.unreachable.isEmpty()) {
        messages.inform(
            QStringLiteral("Nothing can be shown or recorded, because %1. Start the program again "
                           "once the folder can be reached.")
                .arg(unreachableReason(programFolder, choice)));
        std::exit(EXIT_FAILURE);
    }
    if (!choice.problem.isEmpty()) {
        messages.inform(QStringLiteral("The setting %1/%2 is not used, because %3. The data files are "
                                       "kept beside the programs, in %1.")
                            .arg(programFolder, QLatin1String(SettingFileName), choice.problem));
    }
    return choice.folder;
}

ExamData::DataFolderPath fromText(const QString &folder)
{
#ifdef Q_OS_WIN
    // The Windows file layer takes UTF-8 paths, whatever the code page of the PC.
    return ExamData::DataFolderPath(folder.toUtf8().toStdString());
#else
    return ExamData::DataFolderPath(QFile::encodeName(folder).toStdString());
#endif
}

bool programFolderIsSafe()
{
#ifdef Q_OS_WIN
    // Under Program Files, where the installer puts the programs, only administrators can change
    // them; the programs do not evaluate access lists themselves (see Installation).
    return true;
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    const std::string reason = error ? "the program's own file: " + error.message()
                                     : unsafeFolderReason(program.parent_path().string());
    if (reason.empty())
        return true;
    std::cerr << program.string() << " does not start, because others could make it run code of "
              << "theirs: " << reason << ". The folder of the programs, the folders above it and "
              << "those inside it must belong to root (or to you) and be writable by their owner "
              << "only.\n";
    return false;
#endif
}

} // namespace DataFolder
