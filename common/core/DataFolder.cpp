#include "DataFolder.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <iostream>

namespace DataFolder {

namespace {

QString untrustedText(const std::string &reason)
{
    return QStringLiteral(
               "the folder it names cannot be trusted with the results: %1 (the data folder, every "
               "folder above it and every symbolic link on the way must belong to root or to the "
               "owner of the programs, and nobody outside its owner and group may change it)")
        .arg(QString::fromLocal8Bit(reason));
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
    if (const std::string reason = ExamData::Installation::unreachableFolderReason(setting.folder);
        !reason.empty())
        return {named, {}, QString::fromLocal8Bit(reason)};
    // The folder it names gets everybody's results, so it must be as trustworthy as the setting;
    // the programs then use it as it was vetted, with no link left on the way.
    const ExamData::Installation::TrustedFolder trusted =
        ExamData::Installation::trustDataFolder(programs.native(), setting.folder);
    if (!trusted.problem.empty())
        return {programs, untrustedText(trusted.problem), {}};
    return {ExamData::DataFolderPath(trusted.path), {}, {}};
}

QString unreachableReason(const QString &programFolder, const Choice &choice)
{
    return QStringLiteral("the data folder %1, which the setting %2/%3 names, cannot be reached: %4")
        .arg(folderText(choice.folder), programFolder, QLatin1String(SettingFileName), choice.unreachable);
}

std::optional<QString> examRecorder(const QString &programFolder)
{
    if (!ExamData::Installation::usesExamRecorder(fromText(programFolder).native()))
        return std::nullopt;
    return programFolder + QLatin1Char('/') + QLatin1String(RecorderProgramName);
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

std::string nativePath(const QString &path)
{
    // Linux names files in UTF-8, as Qt has it there, and the Windows file layer takes UTF-8
    // paths, whatever the code page of the PC.
    return path.toUtf8().toStdString();
}

ExamData::DataFolderPath fromText(const QString &folder)
{
    return ExamData::DataFolderPath(nativePath(folder));
}

bool programFolderIsSafe()
{
    std::string program;
    const std::string reason = ExamData::Installation::unsafeProgramFolderReason(program);
    if (reason.empty())
        return true;
    std::cerr << program << " does not start, because others could make it run code of "
              << "theirs: " << reason << ". The folder of the programs, the folders above it and "
              << "those inside it must belong to root (or to you) and be writable by their owner "
              << "only.\n";
    return false;
}

} // namespace DataFolder
