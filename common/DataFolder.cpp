/*
 * Turns the bytes of the data-folder setting into a folder path and settles which folder the
 * running program uses. settingFolder makes its checks in order, so the first that fails supplies
 * the problem text; ofThisProgram shows such a text to the user and still goes on with the folder
 * that resolve returned.
 */
#include "DataFolder.h"
#include "DataFolderDetail.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QFile>

namespace DataFolder {

QString native(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString settingFolder(std::string text, QString &problem)
{
    if (text.size() > MaxSettingSize) {
        problem = QStringLiteral("it is too long to name a folder");
        return {};
    }
    // Just one newline at the end is dropped before the one-line check, so "/srv/exams\n" passes
    // while "/srv/exams\n\n" is refused.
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
    return native(text);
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

} // namespace DataFolder
