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

namespace {

// 0 when the file at `path` opens for reading and writing (the access list and the read-only
// attribute both allow it), or the reason it does not.
int refusal(const std::string &path)
{
    if (const int refused = FileSteps::ask(FileSteps::Step::Open, path); refused != 0)
        return refused;
    const HANDLE file = ::CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return 0;
    }
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    case ERROR_SHARING_VIOLATION:
        return 0; // in use by another program, which the lock's wait covers
    default:
        return EACCES;
    }
}

} // namespace

void takeOver(const File &, const std::string &, const std::string &) {}

void grantFolderBits(const File &, const std::string &) {}

void checkMayWrite(const std::string &path, const std::string &)
{
    // Whether a file may be created in the folder shows only when one is: Windows has no
    // question to ask for it short of evaluating the folder's access list by hand.
    const int refused = refusal(path);
    if (refused != 0 && refused != ENOENT)
        throw FileSystemError(path, "write to", refused);
}

} // namespace ExamData::Detail::Permissions
