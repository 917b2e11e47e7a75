/*
 * Reduces a file's or folder's status to values that callers compare to notice a change, without
 * reading content.
 */
#include "FileStamp.h"

#include "File.h"

namespace ExamData {

FileStamp stampOf(const DataFolderPath &folder, const char *name)
{
    const std::optional<Detail::EntryStatus> status = Detail::statusAt(folder.filePath(name));
    // Two absent stamps compare equal; an empty file still differs by its present flag.
    if (!status)
        return {};
    return FileStamp{true, status->device, status->fileId, status->size, status->modifiedNanoseconds};
}

std::optional<FolderIdentity> identityOfFolder(const DataFolderPath &folder)
{
    const std::string &path = folder.native();
    // An empty path means the current folder.
    const std::optional<Detail::EntryStatus> status = Detail::statusAt(path.empty() ? "." : path);
    if (!status || !status->isFolder)
        return std::nullopt;
    return FolderIdentity{status->device, status->fileId};
}

} // namespace ExamData
