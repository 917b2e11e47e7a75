#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The library's only door to the file system. Every call first asks the FileSteps hook, and a
// failure becomes a FileSystemError that names the path and the system's reason.
namespace ExamData::Detail {

// An open file descriptor, closed when the object goes.
class File {
public:
    // Throws FileSystemError, also when the file does not exist.
    static File Open(const std::string &path, int flags, unsigned mode = 0666);
    // std::nullopt when the file does not exist.
    static std::optional<File> OpenIfPresent(const std::string &path, int flags);

    File(File &&other) noexcept;
    File &operator=(File &&) = delete;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    // Everything from offset 0 to the end, read in large blocks.
    std::string ReadAll();
    // ReadAll, after dropping the pages of the file that this machine keeps: on a shared folder
    // they may hold what the file was before another machine wrote it.
    std::string ReadAllAfresh();
    // Up to `count` bytes from offset 0; fewer only when the file is shorter.
    std::string ReadStart(std::size_t count);
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    void Truncate(std::uint64_t size);
    void Flush();
    // Exclusive advisory lock, held until the file is closed.
    void Lock();
    // Whether the path still names this very file (it may have been replaced or removed).
    bool IsAtPath() const;
    void Close();

private:
    File(int descriptor, std::string path);
    // The size as the file server has it now; 0 when it cannot say.
    std::size_t ServerSize() const;
    // Reads into bytes[filled..] from that same offset of the file until the buffer is full or
    // the file ends; returns how much of the buffer now holds the file.
    std::size_t Fill(std::string &bytes, std::size_t filled);

    int descriptor_;
    std::string path_;
};

void Rename(const std::string &from, const std::string &to);
// False when there was nothing to remove.
bool RemoveIfPresent(const std::string &path);
void Remove(const std::string &path);
// Makes the folder's entries (a rename, a removal, a new file) durable.
void FlushFolder(const std::string &folder);

std::string JoinPath(const std::string &folder, const char *name);

} // namespace ExamData::Detail
