#include "Installation.h"

#include "DataFileError.h"
#include "File.h"
#include "SettingText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ExamData::Installation {

namespace {

using Detail::MaxSettingSize;

bool trustedOwner(uid_t owner, uid_t allowed)
{
    return owner == 0 || owner == allowed;
}

// The text of the open setting, or the reason why it cannot be used. `owner` owns the programs'
// folder.
std::string settingText(Detail::File &setting, uid_t owner, std::string &problem)
{
    struct stat status {};
    if (::fstat(setting.handle(), &status) != 0) {
        problem = std::strerror(errno);
        return {};
    }
    if (!trustedOwner(status.st_uid, owner) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = "users other than root can change it (it must belong to root or to the owner "
                  "of the programs and be writable by its owner only)";
        return {};
    }
    std::string text = setting.readStart(MaxSettingSize + 1);
    if (text.size() > MaxSettingSize) {
        problem = "it is too long for a setting";
        return {};
    }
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

// The kernel gives up on a path after as many links.
constexpr int MaxLinksFollowed = 40;

// The names of a path, in order; "." and empty names (a doubled slash) stand for nothing.
void prependNames(std::vector<std::string> &pending, const std::string &path)
{
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        if (!name.empty() && name != ".")
            names.push_back(name);
        start = slash + 1;
    }
    pending.insert(pending.begin(), names.begin(), names.end());
}

std::string joined(const std::vector<std::string> &folders)
{
    std::string path;
    for (const std::string &folder : folders)
        path += '/' + folder;
    return path.empty() ? std::string("/") : path;
}

// Walks the path as the system does, name by name, but follows each symbolic link itself: every
// folder looked into is checked as a folder above, and every link as an entry that could lead
// elsewhere, which only root or `owner` may own. `folders` ends as the folder reached, as a path
// of folders only.
std::string walkReason(const std::string &named, uid_t owner, std::vector<std::string> &folders)
{
    std::vector<std::string> pending;
    prependNames(pending, named);
    int linksFollowed = 0;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.erase(pending.begin());
        const std::string at = joined(folders);
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0)
            return named + " cannot be used: " + at + ": " + std::strerror(errno);
        if (std::string reason = untrustedReason(at, status, owner, true); !reason.empty())
            return reason;
        if (name == "..") {
            if (!folders.empty())
                folders.pop_back();
            continue;
        }
        const std::string path = at == "/" ? at + name : at + '/' + name;
        if (::lstat(path.c_str(), &status) != 0)
            return named + " cannot be used: " + path + ": " + std::strerror(errno);
        if (S_ISDIR(status.st_mode)) {
            folders.push_back(name);
            continue;
        }
        if (!S_ISLNK(status.st_mode))
            return named + " is not a folder: " + path + " is not one";
        if (!trustedOwner(status.st_uid, owner))
            return path + " is a symbolic link that belongs to another user";
        if (++linksFollowed > MaxLinksFollowed)
            return named + " cannot be used: " + std::strerror(ELOOP);
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return named + " cannot be used: " + path + " cannot be read as a link";
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/'))
            folders.clear();
        prependNames(pending, target);
    }
    return {};
}

} // namespace

Setting readSetting(const std::string &programFolder, const char *name)
{
    Setting found{true, {}, {}};
    try {
        std::optional<Detail::File> setting =
            Detail::File::openIfPresent(programFolder + '/' + name, Detail::OpenMode::Read);
        if (!setting)
            return {};
        struct stat folderStatus {};
        if (::stat(programFolder.c_str(), &folderStatus) != 0)
            found.problem = std::strerror(errno);
        else
            found.text = settingText(*setting, folderStatus.st_uid, found.problem);
    } catch (const NotRegularFileError &error) {
        found.problem = error.found() == NotRegularFileError::Kind::SymbolicLink ? "it is a symbolic link"
                                                                                 : "it is not a plain file";
    } catch (const FileSystemError &error) {
        found.problem = std::strerror(error.error());
    }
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

TrustedFolder vetDataFolder(const std::string &named, uid_t owner)
{
    std::vector<std::string> folders;
    TrustedFolder vetted;
    vetted.problem = walkReason(named, owner, folders);
    if (!vetted.problem.empty())
        return vetted;
    const std::string path = joined(folders);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        vetted.problem = named + " cannot be used: " + std::strerror(errno);
        return vetted;
    }
    vetted.problem = untrustedReason(path, status, owner, false);
    if (vetted.problem.empty()) {
        vetted.path = path;
        vetted.identity = FolderIdentity{static_cast<std::uint64_t>(status.st_dev),
                                         static_cast<std::uint64_t>(status.st_ino)};
    }
    return vetted;
}

TrustedFolder trustDataFolder(const std::string &programFolder, const std::string &named)
{
    struct stat programs {};
    if (::stat(programFolder.c_str(), &programs) != 0)
        return TrustedFolder{{}, {}, std::strerror(errno)};
    return vetDataFolder(named, programs.st_uid);
}

std::string unreachableFolderReason(const std::string &folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return {};
    return std::strerror(errno);
}

bool usesExamRecorder(const std::string &programFolder)
{
    struct stat status {};
    const std::string setting = programFolder + '/' + RecorderSettingName;
    return ::lstat(setting.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string unsafeProgramFolderReason(std::string &program)
{
    std::error_code error;
    const std::filesystem::path found = std::filesystem::canonical("/proc/self/exe", error);
    program = found.string();
    return error ? "the program's own file: " + error.message()
                 : unsafeFolderReason(found.parent_path().string());
}

} // namespace ExamData::Installation
