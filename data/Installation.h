#pragma once

#include <string>

#ifndef _WIN32
#include <sys/types.h>
#endif

// What an installation of the suite decides for everybody who uses it, and who could change it:
// the folder of the programs and the setting beside them that names the data folder.
namespace ExamData::Installation {

// The one-line file beside the programs that names the data folder by its absolute path.
inline constexpr const char *DataFolderSettingName = "data-folder";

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

// Why the data folder `named` cannot be trusted with everybody's results: it or a folder above it
// belongs to another user than root or `owner` (the owner of the programs' folder), or can be
// changed by every user (a folder above may be open to all when root owns it and its sticky bit
// keeps others' entries apart, as /tmp); the data folder's group shares it and may write. Both the
// way to it as named (whose folders hold any link on it) and the folder it leads to are checked.
// Empty when none of that holds. (On Windows who may change a folder is its access list, which
// the programs do not evaluate: there is no such check.)
#ifndef _WIN32
std::string untrustedDataFolderReason(const std::string &named, uid_t owner);
#endif

} // namespace ExamData::Installation
