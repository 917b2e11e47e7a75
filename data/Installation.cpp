#include "Installation.h"

#include "Descriptor.h"
#include "SettingText.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ExamData::Installation {

namespace {

using Detail::MaxSettingSize;

bool trustedOwner(uid_t owner, uid_t allowed)
{
    return owner == 0 || owner == allowed;
}

// The whole content of a small file; false when it is longer than `limit` or cannot be read.
bool readAll(int descriptor, std::size_t limit, std::string &text, std::string &problem)
{
    text.assign(limit + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(descriptor, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    if (text.size() > limit) {
        problem = "it is too long for a setting";
        return false;
    }
    return true;
}

// The text of the open setting, or the reason why it cannot be used. `owner` owns the programs'
// folder.
std::string settingText(int descriptor, uid_t owner, std::string &problem)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        problem = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        problem = "it is not a plain file";
        return {};
    }
    if (!trustedOwner(status.st_uid, owner) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = "users other than root can change it (it must belong to root or to the owner "
                  "of the programs and be writable by its owner only)";
        return {};
    }
    std::string text;
    if (!readAll(descriptor, MaxSettingSize, text, problem))
        return {};
    return text;
}

// Why others could change what `path` holds; empty when they cannot. In a folder above, a sticky
// bit is enough, as it keeps others from renaming entries not theirs.
std::string describe(const std::string &path, const struct stat &status, bool stickyProtects)
{
    if (!trustedOwner(status.st_uid, ::geteuid()))
        return path + " belongs to another user";
    const bool protectedBySticky = stickyProtects && (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & S_IWOTH) != 0 && !protectedBySticky)
        return path + " can be changed by every user";
    if ((status.st_mode & S_IWGRP) != 0 && !protectedBySticky)
        return path + " can be changed by its group";
    return {};
}

// What Qt reads inside the programs' folder: the plugin folders and qt.conf.
std::string entriesReason(const std::string &folder)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries)
        return folder + ": " + std::strerror(errno);
    while (const dirent *entry = ::readdir(entries.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(entries.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode) && name != "qt.conf")
            continue;
        const std::string path = folder + "/" + name;
        if (std::string reason = describe(path, status, false); !reason.empty())
            return reason;
    }
    return {};
}

std::string foldersAboveReason(const std::string &folder)
{
    struct stat status {};
    for (std::filesystem::path above = std::filesystem::path(folder).parent_path();;
         above = above.parent_path()) {
        if (::lstat(above.c_str(), &status) != 0)
            return above.string() + ": " + std::strerror(errno);
        if (std::string reason = describe(above.string(), status, true); !reason.empty())
            return reason;
        if (above == above.parent_path())
            return {};
    }
}

// Why a folder on the way to the data folder could be changed by somebody the setting does not
// trust; empty when it cannot. The data folder's group shares it and may write; a folder above
// may be open to all when root owns it and its sticky bit keeps others from renaming entries
// not theirs, as /tmp: every entry below it on the way is checked for its owner in turn.
std::string untrustedReason(const std::string &path, const struct stat &status, uid_t owner, bool above)
{
    if (!trustedOwner(status.st_uid, owner))
        return path + " belongs to another user";
    const bool stickyOfRoot = above && status.st_uid == 0 && (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & S_IWOTH) != 0 && !stickyOfRoot)
        return path + " can be changed by every user";
    return {};
}

// Checks `folder` and every folder above it, as their entries are (links are not followed).
// `above` when `folder` itself is above the data folder.
std::string untrustedChainReason(const std::filesystem::path &folder, uid_t owner, bool above)
{
    for (std::filesystem::path at = folder;; at = at.parent_path(), above = true) {
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0)
            return at.string() + ": " + std::strerror(errno);
        if (!S_ISLNK(status.st_mode)) {
            if (std::string reason = untrustedReason(at.string(), status, owner, above); !reason.empty())
                return reason;
        }
        if (at == at.parent_path())
            return {};
    }
}

} // namespace

Setting readSetting(const std::string &programFolder, const char *name)
{
    const std::string settingPath = programFolder + '/' + name;
    const Descriptor setting(::open(settingPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (setting.get() < 0 && errno == ENOENT)
        return {};

    Setting found{true, {}, {}};
    struct stat folderStatus {};
    if (setting.get() < 0)
        found.problem = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    else if (::stat(programFolder.c_str(), &folderStatus) != 0)
        found.problem = std::strerror(errno);
    else
        found.text = settingText(setting.get(), folderStatus.st_uid, found.problem);
    if (!found.problem.empty())
        found.text.clear();
    return found;
}

DataFolderSetting readDataFolderSetting(const std::string &programFolder)
{
    const Setting setting = readSetting(programFolder, DataFolderSettingName);
    DataFolderSetting found{setting.present, {}, setting.problem};
    if (setting.present && found.problem.empty())
        found.folder = Detail::settingFolder(setting.text, found.problem);
    return found;
}

std::string unsafeFolderReason(const std::string &folder)
{
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return folder + ": " + std::strerror(errno);
    if (std::string reason = describe(folder, status, false); !reason.empty())
        return reason;
    if (std::string reason = entriesReason(folder); !reason.empty())
        return reason;
    return foldersAboveReason(folder);
}

std::string untrustedDataFolderReason(const std::string &named, uid_t owner)
{
    const std::filesystem::path path = std::filesystem::path(named).lexically_normal();
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error)
        return named + " cannot be used: " + error.message();
    if (!std::filesystem::is_directory(real, error))
        return named + " is not a folder";
    std::string reason = untrustedChainReason(path.parent_path(), owner, true);
    if (reason.empty())
        reason = untrustedChainReason(real, owner, false);
    return reason;
}

} // namespace ExamData::Installation
