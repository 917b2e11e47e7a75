#pragma once

#include "DataFolderPath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plain POSIX file work: the floors the library's operations are measured against, and the
// restoring of files between iterations.
namespace Bench {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return m_path; }
    ExamData::DataFolderPath dataFolder() const { return ExamData::DataFolderPath(m_path); }
    std::string file(const char *name) const;

private:
    std::string m_path;
};

// A folder of its own holding one file with these bytes.
struct FolderWith {
    FolderWith(const char *name, const std::string &bytes);

    TempFolder folder;
    std::string path;
};

// The whole file in memory: one open, one fstat, reads of the whole size, one close.
std::string readBytes(const std::string &path);

// A whole file mapped read-only as the bank's loader maps it (one open, one fstat, one mmap,
// and the descriptor closed), unmapped when the object goes.
class MappedFile {
public:
    explicit MappedFile(const std::string &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    std::string_view bytes() const { return {m_start, m_size}; }

private:
    const char *m_start = nullptr;
    std::size_t m_size = 0;
};

// A new file (which must not exist) holding these bytes, flushed to disk.
void writeNewFile(const std::string &path, const std::string &bytes);

// Replaces the file's content with these bytes, flushed to disk.
void overwriteFile(const std::string &path, const std::string &bytes);

// The least an append must do that finds the end of the records itself and makes the record
// part of the file only once it is on disk: the file read and its records walked, the record
// written behind them and flushed, the new count written and flushed.
void appendAfterWalk(const std::string &path, const std::string &record);

// The least a durable replacement must do: these bytes written to a new file beside `target`
// and flushed, the new file renamed over `target` (which releases the file it held) and the
// folder flushed.
void replaceAndFlush(const std::string &folder, const std::string &target, const std::string &bytes);

// Cuts the file back to `size` bytes, puts `start` at offset 0 and flushes it.
void restore(const std::string &path, std::uint64_t size, const std::string &start);

// Removes the file if it is there and flushes the folder, so that the removal is not left for
// the next measured flush to write.
void removeAndFlush(const std::string &folder, const std::string &path);

std::uint64_t fileSize(const std::string &path);

} // namespace Bench

namespace Bench {

// The least a loader of the results file that visits every record must do: find each record's
// end (three zero bytes, then the count of wrong answers) in bytes already in memory, without
// keeping or converting anything. Returns how many records were found.
std::size_t walkResultsStructure(const std::string &bytes);

// The least a loader of the bank that finds where every question starts must do: walk the
// lengths in front of each question's five texts in bytes already in memory, without checking or
// keeping anything. Returns how many questions were found.
std::size_t walkBankStructure(std::string_view bytes);

// Starts this very program again with these arguments and waits for it; false when it did not
// run or did not exit with 0.
bool runThisProgram(const std::vector<std::string> &arguments);

} // namespace Bench
