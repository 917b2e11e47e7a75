#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The library's only door to the file system. Every call first asks the FileSteps hook, and a
// failure becomes a FileSystemError that names the path and the system's reason.
namespace ExamData::Detail {

// A read-only mapping of the start of a file, unmapped when the object goes.
class Mapping {
public:
    Mapping(const char *start, std::size_t size);
    Mapping(Mapping &&other) noexcept;
    Mapping &operator=(Mapping &&) = delete;
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    ~Mapping();

    std::string_view bytes() const { return {m_start, m_size}; }
    // Gives back all pages behind the first `size` bytes.
    void shrink(std::size_t size);

private:
    const char *m_start;
    std::size_t m_size;
};

// An open file descriptor, closed when the object goes.
class File {
public:
    // Opens a data file: never through a symbolic link, never waiting on a pipe, and only a
    // regular file of one name (NotRegularFileError otherwise: a hard link counts as a link).
    // Throws FileSystemError, also when the file does not exist and `flags` do not create it.
    static File open(const std::string &path, int flags, unsigned mode = 0666);
    // As Open; std::nullopt when the file does not exist.
    static std::optional<File> openIfPresent(const std::string &path, int flags);
    // The folder itself, for flushing its entries; a link to the folder is followed.
    static File openFolder(const std::string &folder);

    File(File &&other) noexcept;
    File &operator=(File &&) = delete;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    // Whether this open made the file (O_CREAT without O_EXCL found it absent).
    bool created() const { return m_created; }

    // The file's size now, as its file server has it.
    std::uint64_t size() const;
    // The device that holds the file.
    std::uint64_t device() const;
    // The first `size` bytes mapped read-only, where that is safe: only a file that nobody but
    // this user and root may write to, not on a file system that another machine can change
    // under the mapping, and only where the system maps the file. std::nullopt otherwise: then
    // the file is to be read.
    std::optional<Mapping> mapStart(std::size_t size) const;
    // Drops the pages of the file that this machine keeps: on a shared folder they may hold what
    // the file was before another machine wrote it.
    void forgetCachedPages();
    // Up to `count` bytes from offset 0; fewer only when the file is shorter.
    std::string readStart(std::size_t count);
    // Up to `count` bytes from `offset` into `into`; fewer only where the file ends. Returns how
    // many were read; nothing is read past the end.
    std::size_t readAt(std::uint64_t offset, char *into, std::size_t count);
    void writeAt(std::uint64_t offset, std::string_view bytes);
    void truncate(std::uint64_t size);
    void flush();
    // Exclusive advisory lock, held until the file is closed. Waits as setLockWait says, then
    // throws FileInUseError.
    void lock();
    // Whether the path still names this very file (it may have been replaced or removed).
    bool isAtPath() const;
    void close();
    // For the calls this class does not wrap (the permissions of a new file).
    int descriptor() const { return m_descriptor; }

private:
    File(int descriptor, std::string path, bool created = false);
    // Refuses anything but a regular file, then lets reads and writes wait as usual again.
    void requireRegularFile();

    int m_descriptor;
    std::string m_path;
    bool m_created;
};

void rename(const std::string &from, const std::string &to);
// False when there was nothing at `from` to rename.
bool renameIfPresent(const std::string &from, const std::string &to);
// Whether anything stands at the path, as far as this machine can tell now.
bool isPresent(const std::string &path);
// Whether the folder is on an SMB share mounted by the kernel's CIFS client.
bool isOnSmbShare(const std::string &folder);
// False when there was nothing to remove.
bool removeIfPresent(const std::string &path);
void remove(const std::string &path);
// Makes the folder's entries (a rename, a removal, a new file) durable.
void flushFolder(const std::string &folder);

// The names in the folder that start with `prefix`; none when the folder cannot be read.
std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix);

std::string joinPath(const std::string &folder, const char *name);

} // namespace ExamData::Detail
