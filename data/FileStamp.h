#pragma once

#include "DataFolderPath.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ExamData {

// What identifies the content of a file without reading it: which file the name leads to and
// when and how it was last changed. Every replacement of a data file is a new file, so another
// program's save always changes the stamp.
struct FileStamp {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of `name` in `folder`; not present when there is no such file (or it cannot be
// looked at, which the following read reports).
FileStamp stampOf(const DataFolderPath &folder, const char *name);

// Which folder a path leads to: another folder mounted in its place (or the empty mount point
// that a share leaves when it is gone) has another identity.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FolderIdentity &, const FolderIdentity &) = default;
};

// std::nullopt when there is no such folder (or it cannot be looked at).
std::optional<FolderIdentity> identityOfFolder(const DataFolderPath &folder);

} // namespace ExamData
