#include "DataFolder.h"
#include "DataFolderDetail.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QFile>

namespace DataFolder {

QString settingFolder(std::string text, QString &problem)
{
    if (text.size() > MaxSettingSize) {
        problem = QStringLiteral("it is too long to name a folder");
        return {};
    }
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos) {
        problem = QStringLiteral("it must hold one line, the path of the folder");
        return {};
    }
    if (!isAbsoluteSetting(text)) {
        problem = QStringLiteral("it must name the folder by its absolute path");
        return {};
    }
    return folderText(text);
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

} // namespace DataFolder
