#pragma once

#include <QString>

#include <string>

class Messages;

// Where the three programs keep their data files. Normally that is the programs' own folder.
// An installation may name another folder in a one-line file "data-folder" beside the programs;
// as it decides where everybody's results go, it is honoured only when nobody but root (or the
// owner of the programs' folder) can change it, and only when it names an absolute path.
namespace DataFolder {

inline constexpr const char *SettingFileName = "data-folder";

struct Choice {
    QString folder;
    // Why the setting is not used; empty when there is none or it is used.
    QString problem;
};

// The data folder for programs kept in `programFolder`.
Choice resolve(const QString &programFolder);

// The data folder of the running program; a setting that is not used is reported, and the
// programs' own folder is used instead.
QString ofThisProgram(Messages &messages);

// The folder as the data-files library takes it: in the file system's own encoding. folderText
// turns it back for a message.
std::string nativePath(const QString &folder);

// Why code that Qt loads from `folder` (plugins in its subfolders, qt.conf) could come from
// somebody else: the folder, a subfolder, qt.conf or a folder above it belongs to another user
// than root or this process's, or can be changed by its group or by others (a folder above may
// be open to all when its sticky bit keeps their entries apart). Empty when none of that holds.
std::string unsafeFolderReason(const std::string &folder);

// To be asked before the application object exists, as Qt loads plugins from the program's own
// folder while it starts. False, after saying why on the standard error, when that folder is
// not safe (unsafeFolderReason).
bool programFolderIsSafe();

} // namespace DataFolder
