#include "DataFolder.h"

#include "Descriptor.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFolder {

namespace {

// Longer than any path the system takes.
constexpr std::size_t MaxSettingSize = 4096;

bool trustedOwner(uid_t owner, uid_t allowed)
{
    return owner == 0 || owner == allowed;
}

// The text of the setting, or the reason why it cannot be used. `owner` owns the programs' folder.
QString readSetting(int descriptor, uid_t owner, QString &problem)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        problem = systemReason(errno);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        problem = QStringLiteral("it is not a plain file");
        return {};
    }
    if (!trustedOwner(status.st_uid, owner) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = QStringLiteral("users other than root can change it (it must belong to root or "
                                 "to the owner of the programs and be writable by its owner only)");
        return {};
    }
    std::string text(MaxSettingSize + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(descriptor, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = systemReason(errno);
            return {};
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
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
    if (!text.starts_with('/')) {
        problem = QStringLiteral("it must name the folder by its absolute path");
        return {};
    }
    return folderText(text);
}

// Why others could change what `path` holds; empty when they cannot. In a folder above the
// programs' folder a sticky bit is enough, as it keeps others from renaming entries not theirs.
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

} // namespace

Choice resolve(const QString &programFolder)
{
    const QByteArray folder = QFile::encodeName(programFolder);
    const QByteArray settingPath = folder + '/' + SettingFileName;
    const Descriptor setting(::open(settingPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (setting.get() < 0 && errno == ENOENT)
        return {programFolder, {}};

    QString problem;
    QString named;
    struct stat folderStatus {};
    if (setting.get() < 0)
        problem = errno == ELOOP ? QStringLiteral("it is a symbolic link") : systemReason(errno);
    else if (::stat(folder.constData(), &folderStatus) != 0)
        problem = systemReason(errno);
    else
        named = readSetting(setting.get(), folderStatus.st_uid, problem);
    if (!problem.isEmpty())
        return {programFolder, problem};
    return {named, {}};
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
    return QFile::encodeName(folder).toStdString();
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

bool programFolderIsSafe()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    const std::string reason = error ? "the program's own file: " + error.message()
                                     : unsafeFolderReason(program.parent_path().string());
    if (reason.empty())
        return true;
    std::cerr << program.string() << " does not start, because others could make it run code of "
              << "theirs: " << reason << ". The folder of the programs, the folders above it and "
              << "those inside it must belong to root (or to you) and be writable by their owner "
              << "only.\n";
    return false;
}

} // namespace DataFolder
