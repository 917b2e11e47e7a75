#pragma once

#include "FileStamp.h"

#include <string>

#ifndef _WIN32
#include <sys/types.h>
#endif

// What an installation of the suite decides for everybody who uses it, and who could change it:
// the folder of the programs and the setting beside them that names the data folder.
namespace ExamData::Installation {

// The one-line file beside the programs that names the data folder by its absolute path.
inline constexpr const char *DataFolderSettingName = "data-folder";
// The file beside the programs that has every exam run through the exam recorder beside them
// (its content does not matter).
inline constexpr const char *RecorderSettingName = "use-exam-recorder";

struct DataFolderSetting {
    bool present = false;
    std::string folder;  // the folder it names, when present and used
    std::string problem; // why a present setting is not used; empty when it is
};

// The setting beside the programs in `programFolder`. It is used only when it is a plain file
// that nobody but root (or the owner of the programs' folder) can change, holding one line with
// an absolute path. On Windows it must be a plain file, not a link; who may change it is left to
// the access list of Program Files, where the installer puts it.
DataFolderSetting readDataFolderSetting(const std::string &programFolder);

#ifndef _WIN32
// A setting beside the programs in `programFolder`, named `name`, read as the data-folder setting
// is: its whole text, used only when it is a plain file (not a link) that nobody but root (or the
// owner of the programs' folder) can change, of a setting's size.
struct Setting {
    bool present = false;
    std::string text;    // when present and used
    std::string problem; // why a present setting is not used; empty when it is
};
Setting readSetting(const std::string &programFolder, const char *name);
#endif

// Why code run from `folder` could come from somebody else: the folder, a subfolder, qt.conf or a
// folder above it belongs to another user than root or this process's, or can be changed by its
// group or by others (a folder above may be open to all when its sticky bit keeps their entries
// apart). Empty when none of that holds, and always on Windows, where only administrators can
// change Program Files and the programs do not evaluate access lists.
std::string unsafeFolderReason(const std::string &folder);

// The data folder as the trust rule found it. The programs use `path`, which leads through
// folders only, each of them vetted: a symbolic link on the way that is changed later redirects
// nothing, and only those whom the rule trusts can change where `path` leads.
struct TrustedFolder {
    std::string path;        // empty when the folder is not trusted
    FolderIdentity identity; // the folder that `path` led to when it was vetted
    std::string problem;     // why it is not trusted; empty when it is
};

#ifndef _WIN32
// The data folder `named`, vetted for everybody's results. It is not trusted when a folder on the
// way to it (as named, and through every symbolic link on the way) or the folder itself belongs
// to another user than root or `owner` (the owner of the programs' folder), or can be changed by
// every user (a folder on the way may be open to all when root owns it and its sticky bit keeps
// others' entries apart, as /tmp), or when a symbolic link on the way belongs to another user
// than root or `owner`; the data folder's group shares it and may write.
TrustedFolder vetDataFolder(const std::string &named, uid_t owner);
#endif

// The data folder `named` by the setting beside the programs in `programFolder`, vetted with the
// owner of that folder as vetDataFolder says; `problem` without the folder's name when that
// owner cannot be had. On Windows who may change a folder is its access list, which the
// programs do not evaluate: the folder is taken as named.
TrustedFolder trustDataFolder(const std::string &programFolder, const std::string &named);

// The system's reason why the folder cannot be looked at, such as "Transport endpoint is not
// connected" for a dead mount; empty when it can.
std::string unreachableFolderReason(const std::string &folder);

// Whether the installation in `programFolder` runs every exam through the exam recorder: the
// setting RecorderSettingName is a plain file there. The recorder lets people outside the data
// folder's group take exams under Linux's user accounts; never on Windows, which has none of
// those, and where the data folder's access is its access list.
bool usesExamRecorder(const std::string &programFolder);

// Why the folder of the running program is not safe to load code from (unsafeFolderReason), with
// `program` set to the program's own file; empty when it is safe, and always on Windows, where
// the installer puts the programs under Program Files, which only administrators can change.
std::string unsafeProgramFolderReason(std::string &program);

} // namespace ExamData::Installation
