#pragma once

#include <cstdint>
#include <string>

namespace ExamData {

// What identifies the content of a file without reading it: which file the name leads to and
// when and how it was last changed. Every replacement of a data file is a new file, so another
// program's save always changes the stamp.
struct FileStamp {
    bool Present = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNanoseconds = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of `name` in `folder`; not Present when there is no such file (or it cannot be
// looked at, which the following read reports).
FileStamp StampOf(const std::string &folder, const char *name);

} // namespace ExamData
