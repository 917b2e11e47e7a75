#pragma once

#include "Handle.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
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

enum class OpenMode {
    Read,
    ReadWrite,
    // Read and write, made empty when absent.
    ReadWriteCreate,
    // Write a file made anew; fails when the name is taken.
    CreateNew,
};

// Whether a failure with this errno means that the file was removed or replaced by another
// machine since it was opened, as a file server answers.
constexpr bool isGoneError(int error)
{
#ifdef ESTALE
    return error == ENOENT || error == ESTALE;
#else
    return error == ENOENT;
#endif
}

// Whether a failure with this errno means that the file a name led to was replaced by another
// machine in the moment of the call.
constexpr bool isStaleError([[maybe_unused]] int error)
{
#ifdef ESTALE
    return error == ESTALE;
#else
    return false;
#endif
}

// The byte whose lock every program of the suite takes for a file it changes, on Linux and on
// Windows alike, so that a program on either system excludes the other on one shared folder.
// It lies far beyond the end of any data file: a Windows lock stops other programs' reads and
// writes of the bytes it covers, and none of those are ever read or written.
constexpr std::uint64_t LockedByte = std::uint64_t{1} << 62;

// An open file, closed when the object goes. Implemented once for POSIX systems and once for
// Windows; nothing above this layer knows which.
class File {
public:
    // Opens a data file: never through a symbolic link or another reparse point, never waiting
    // on a pipe, and only a regular file of one name (NotRegularFileError otherwise: a hard link
    // counts as a link). Throws FileSystemError, also when the file does not exist and `mode`
    // does not create it.
    static File open(const std::string &path, OpenMode mode);
    // The same open with the same refusals, for a data file that may be absent: std::nullopt
    // where nothing is at the path and `mode` does not create the file.
    static std::optional<File> openIfPresent(const std::string &path, OpenMode mode);
    // The folder itself, for flushing its entries; a link to the folder is followed.
    static File openFolder(const std::string &folder);
    // Opens a file that a user named, to read it: links are followed and a file of several names
    // will do, but only a regular file opens (NotRegularFileError otherwise), never waiting on a
    // pipe.
    static File openNamed(const std::string &path);
    // A new file for this process's own use, to read and write, in the folder of `path`: on Linux
    // without a name, so that nothing outlives the process; elsewhere at `path`, where the caller
    // removes it.
    static File openScratch(const std::string &path);

    File(File &&other) noexcept;
    File &operator=(File &&) = delete;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    // Whether this open made the file (an open that may create it found it absent).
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
    // Exclusive lock, held until the file is closed: the lock of LockedByte, and on Linux the
    // whole-file flock that older versions of the suite take as well. Waits as setLockWait says,
    // then throws FileInUseError.
    void lock();
    // Whether the path still names this very file (it may have been replaced or removed).
    bool isAtPath() const;
    void close();
    // A name by which a library that opens files by name opens this very file: on Linux one that
    // reaches it whatever is put at its path meanwhile, elsewhere its path.
    std::string nameForLibrary() const;
    // For the calls this class does not wrap (the permissions of a new file).
    NativeHandle handle() const { return m_handle.get(); }
    const std::string &path() const { return m_path; }

private:
    File(Handle handle, std::string path, bool created = false);
    // Refuses anything but a regular file, then lets reads and writes wait as usual again.
    void requireRegularFile();
    // Takes the lock if no other program holds it; false when one does.
    bool tryLock();
    // Throws FileSystemError, with the lock as the operation, when the file's status cannot be
    // had: its file server is gone.
    void requireReachable() const;

    Handle m_handle;
    std::string m_path;
    bool m_created;
};

// The wait for a file that another program or machine holds in a way that refuses a call for
// now: a lock of the bytes to be read (a file server bars them to every other opener), an open
// that shares nothing (a Windows program's). It is waited for as a lock is, from the first
// refusal: each pause() waits one turn and calls back meanwhile, and a pause once the wait's limit
// has passed throws FileInUseError, never the system's refusal, which would read as a missing
// permission.
class InUseWait {
public:
    explicit InUseWait(std::string path);
    void pause();

private:
    std::string m_path;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

// Runs `attempt` until it succeeds or fails with another error than EBUSY, the answer for a file
// that another program holds without sharing it (a sharing violation, as a file server and
// Windows answer it), which is waited for as InUseWait says. Whether `attempt` succeeded; errno
// tells why not.
bool waitWhileInUse(const std::string &path, const std::function<bool()> &attempt);

void rename(const std::string &from, const std::string &to);
// False when there was nothing at `from` to rename.
bool renameIfPresent(const std::string &from, const std::string &to);
// False, and nothing renamed, when something has the name `to` already or nothing is at `from`.
bool renameIfAbsent(const std::string &from, const std::string &to);
// Whether the file at the path can be opened now, at one try: on an SMB share a removed file
// that another machine still holds open keeps its name but cannot be opened.
bool isOpenable(const std::string &path);
// Whether anything stands at the path now, as its file server has it.
bool isPresent(const std::string &path);
// Whether the folder is on an SMB share mounted by the kernel's CIFS client.
bool isOnSmbShare(const std::string &folder);
// Whether another machine may replace a file in the folder in two steps, so that its name is free
// for a moment: on any folder that another machine can change. The CIFS client's replacement does
// so (see isOnSmbShare), and so does a Windows program's: ReplaceFileW moves the old file away
// before the new one takes its name, and under Wine the Windows program's folder may be any Linux
// mount. A file that an appender makes in that moment is given up unwritten (see ResultsFile), and
// a load waits for the name.
bool mayLeaveNameFree(const std::string &folder);
// False when there was nothing to remove.
bool removeIfPresent(const std::string &path);
void remove(const std::string &path);
// Makes the folder's entries (a rename, a removal, a new file) durable.
void flushFolder(const std::string &folder);

// The names in the folder that start with `prefix`; none when the folder cannot be read.
std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix);

std::string joinPath(const std::string &folder, const char *name);

// This host's name as it goes into a file name: characters other than letters, digits, '-', '_'
// and '.' become '_'.
std::string hostNameForFiles();
// A name beside `path` under which a file that is to go waits for its removal: of this host and
// process, and never the same twice.
std::string asideName(const std::string &path);
// What the names of the files moved aside from the file `name` start with.
std::string asidePrefix(const std::string &name);

// What tells a file's content apart without reading it; see FileStamp.
struct EntryStatus {
    std::uint64_t device = 0;
    std::uint64_t fileId = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool isFolder = false;
};
// The status of what the path names, a link followed unless `followLinks` is false (then the
// link itself); std::nullopt when it cannot be had.
std::optional<EntryStatus> statusAt(const std::string &path, bool followLinks = true);

#ifdef _WIN32
// The long form of the absolute path (\\?\C:\... or \\?\UNC\server\share\...), in UTF-16; a
// relative path is taken from the current folder.
std::wstring systemPath(const std::string &path);
// The system's error code as the errno that FileSystemError words.
int errnoOf(unsigned long error);
#endif

// This host's name as the system has it, and the processes on it, for the names of the files
// that a process keeps to itself in a shared folder.
std::string systemHostName();
long currentProcessId();
bool isRunning(long process);

} // namespace ExamData::Detail
