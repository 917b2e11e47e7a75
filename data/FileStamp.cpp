#include "FileStamp.h"

#include "File.h"

namespace ExamData {

FileStamp stampOf(const std::string &folder, const char *name)
{
    const std::optional<Detail::EntryStatus> status = Detail::statusAt(Detail::joinPath(folder, name));
    if (!status)
        return {};
    return FileStamp{true, status->device, status->fileId, status->size, status->modifiedNanoseconds};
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
