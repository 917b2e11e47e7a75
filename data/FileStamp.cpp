#include "FileStamp.h"

#include "File.h"

#include <sys/stat.h>

namespace ExamData {

namespace {

std::int64_t nanoseconds(const timespec &time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp stampOf(const std::string &folder, const char *name)
{
    struct stat status {};
    if (::stat(Detail::joinPath(folder, name).c_str(), &status) != 0)
        return {};
    return FileStamp{true, static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino), static_cast<std::int64_t>(status.st_size),
                     nanoseconds(status.st_mtim)};
}

std::optional<FolderIdentity> identityOfFolder(const std::string &folder)
{
    struct stat status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace ExamData
