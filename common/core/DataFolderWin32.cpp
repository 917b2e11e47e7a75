#include "DataFolder.h"
#include "DataFolderDetail.h"

#include <QFile>
#include <QFileInfo>

// On Windows who may change a file is its access list, which the programs do not evaluate: the
// installer puts them under Program Files, which only administrators can change, and the
// data-folder setting beside them with them. What is checked here is what stands at the
// setting's name: a plain file, not a link or junction, naming a folder by its full path.
namespace DataFolder {

bool isAbsoluteSetting(const std::string &text)
{
    // A drive's folder (C:\Exams) or a shared one (\\server\exams); "\Exams" hangs on the drive
    // the program happens to run from.
    const bool drive = text.size() > 2 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
    return drive || text.starts_with("\\\\") || text.starts_with("//");
}

Choice resolve(const QString &programFolder)
{
    const QString settingPath = programFolder + QLatin1Char('/') + QLatin1String(SettingFileName);
    const QFileInfo setting(settingPath);
    if (!setting.exists() && !setting.isSymLink())
        return {programFolder, {}};
    if (setting.isSymLink() || setting.isJunction())
        return {programFolder, QStringLiteral("it is a symbolic link")};
    if (!setting.isFile())
        return {programFolder, QStringLiteral("it is not a plain file")};
    QFile file(settingPath);
    if (!file.open(QIODevice::ReadOnly))
        return {programFolder, file.errorString()};
    std::string text = file.read(MaxSettingSize + 1).toStdString();
    if (text.ends_with("\r\n"))
        text.erase(text.size() - 2, 1); // written by Notepad
    QString problem;
    const QString named = settingFolder(std::move(text), problem);
    if (!problem.isEmpty())
        return {programFolder, problem};
    return {named, {}};
}

std::string unsafeFolderReason(const std::string &)
{
    return {};
}

bool programFolderIsSafe()
{
    return true;
}

} // namespace DataFolder
