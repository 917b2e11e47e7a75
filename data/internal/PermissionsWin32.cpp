#include "Permissions.h"

#include "DataFileError.h"
#include "File.h"
#include "FileStepsHook.h"

#include <windows.h>

#include <cerrno>

// On Windows a file's permissions are its access control list. A file made anew inherits the
// folder's inheritable entries, which the installer or the file server's administrator sets for
// the users' group; a replacement keeps the replaced file's list, as ReplaceFileW carries it over.
// Nothing is left to hand on here.
namespace ExamData::Detail::Permissions {

void takeOver(const File &, const std::string &, const std::string &) {}

void grantFolderBits(const File &, const std::string &) {}

void keepBitsOf(const File &, const std::string &) {}

void checkMayCreateIn(const std::string &folder)
{
    // Whether the access list lets this user create a file shows only when one is made: Windows
    // has no question to ask for it short of evaluating the list by hand. What is checked is
    // that the folder is there.
    int refused = FileSteps::ask(FileSteps::Step::Open, folder);
    if (refused == 0) {
        const DWORD attributes = ::GetFileAttributesW(systemPath(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            refused = ENOENT;
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            refused = ENOTDIR;
    }
    if (refused != 0)
        throw FileSystemError(folder, "create files in", refused);
}

} // namespace ExamData::Detail::Permissions
