/*
 * Reduces the status of a file or folder to values that can be compared for equality.
 */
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
    // An empty folder name stands for the current folder, since the system finds nothing at an
    // empty path.
    const std::optional<Detail::EntryStatus> status = Detail::statusAt(folder.empty() ? "." : folder);
    if (!status || !status->isFolder)
        return std::nullopt;
    return FolderIdentity{status->device, status->fileId};
}

} // namespace ExamData
