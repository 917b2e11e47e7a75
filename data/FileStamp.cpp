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

} // namespace ExamData
