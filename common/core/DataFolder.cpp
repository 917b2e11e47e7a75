#include "DataFolder.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#ifndef Q_OS_WIN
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

} // namespace

Choice resolve(const QString &programFolder)
{
    const ExamData::Installation::DataFolderSetting setting =
        ExamData::Installation::readDataFolderSetting(nativePath(programFolder));
    if (!setting.present)
        return {programFolder, {}};
    if (!setting.problem.empty())
        return {programFolder, QString::fromLocal8Bit(setting.problem)};
#ifndef Q_OS_WIN // a Windows folder's access list is not evaluated: see Installation
    // The folder it names gets everybody's results, so it must be as trustworthy as the setting;
    // the programs then use it as it was vetted, with no link left on the way.
    struct stat programs {};
    if (::stat(nativePath(programFolder).c_str(), &programs) != 0)
        return {programFolder, untrustedText(std::strerror(errno))};
    const ExamData::Installation::TrustedFolder trusted =
        ExamData::Installation::vetDataFolder(setting.folder, programs.st_uid);
    if (!trusted.problem.empty())
        return {programFolder, untrustedText(trusted.problem)};
    return {folderText(trusted.path), {}};
#else
    return {folderText(setting.folder), {}};
#endif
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

QString ofThisProgram(Messages &messages)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const Choice choice = resolve(programFolder);
    if (!choice.problem.isEmpty()) {
        messages.inform(QStringLiteral("The setting %1/%2 is not used, because %3. The data files are "
                                       "kept beside the programs, in %1.")
                            .arg(programFolder, QLatin1String(SettingFileName), choice.problem));
    }
    return choice.folder;
}

std::string nativePath(const QString &folder)
{
#ifdef Q_OS_WIN
    // The Windows file layer takes UTF-8 paths, whatever the code page of the PC.
    return folder.toUtf8().toStdString();
#else
    return QFile::encodeName(folder).toStdString();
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
