#include "Permissions.h"

#include "DataFileError.h"
#include "File.h"
#include "FileStepsHook.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExamData::Detail::Permissions {

namespace {

constexpr mode_t PermissionBits = 0777;
constexpr mode_t ReadWriteBits = 0666;

const char *folderPath(const std::string &folder)
{
    return folder.empty() ? "." : folder.c_str();
}

struct stat statusOf(int descriptor, const std::string &path)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw FileSystemError(path, "read the permissions of", errno);
    return status;
}

struct stat folderStatus(const std::string &folder)
{
    struct stat status {};
    if (::stat(folderPath(folder), &status) != 0)
        throw FileSystemError(folder, "read the permissions of", errno);
    return status;
}

void setMode(int descriptor, const std::string &path, mode_t mode)
{
    if (::fchmod(descriptor, mode) != 0)
        throw FileSystemError(path, "set the permissions of", errno);
}

// Changing the group is allowed only to groups this process belongs to: false where it is
// refused, and the file keeps the group it has, which in a folder with the set-group-ID bit is
// the folder's.
bool tryGroup(int descriptor, gid_t group)
{
    return ::fchown(descriptor, static_cast<uid_t>(-1), group) == 0;
}

// 0 when the permission bits let this process, by its effective ids, have that access;
// otherwise the system's reason. The file steps' hook may refuse it too.
int refusal(const std::string &path, const char *name, int access)
{
    if (::faccessat(AT_FDCWD, name, access, AT_EACCESS) != 0)
        return errno;
    return FileSteps::ask(FileSteps::Step::Open, path);
}

} // namespace

void takeOver(const File &file, const std::string &target, const std::string &folder)
{
    const int descriptor = file.handle();
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        grantFolderBits(file, folder);
        return;
    }
    if (::geteuid() == 0) {
        if (::fchown(descriptor, old.st_uid, old.st_gid) != 0)
            throw FileSystemError(target, "keep the owner of", errno);
    } else if (statusOf(descriptor, target).st_gid != old.st_gid) {
        tryGroup(descriptor, old.st_gid);
    }
    setMode(descriptor, target, old.st_mode & PermissionBits);
}

void grantFolderBits(const File &file, const std::string &folder)
{
    const int descriptor = file.handle();
    const std::string &path = file.path();
    const struct stat folderBits = folderStatus(folder);
    if (statusOf(descriptor, path).st_gid != folderBits.st_gid)
        tryGroup(descriptor, folderBits.st_gid);
    setMode(descriptor, path, folderBits.st_mode & ReadWriteBits);
}

void keepBitsOf(const File &file, const std::string &target)
{
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        setMode(file.handle(), file.path(), old.st_mode & 07777);
}

void checkMayCreateIn(const std::string &folder)
{
    if (const int folderRefused = refusal(folder, folderPath(folder), W_OK | X_OK); folderRefused != 0)
        throw FileSystemError(folder, "create files in", folderRefused);
}

} // namespace ExamData::Detail::Permissions
