#include "File.h"

#include "DataFileError.h"
#include "FileStepsHook.h"
#include "LockWait.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace ExamData::Detail {

using FileSteps::Step;

namespace {

// Runs one file-system call behind the hook; the result is the call's, or -1 with errno set.
template <typename Call>
auto Run(Step step, const std::string &path, Call call) -> decltype(call())
{
    if (const int refused = FileSteps::Ask(step, path); refused != 0) {
        errno = refused;
        return -1;
    }
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

[[noreturn]] void Fail(const std::string &path, const char *operation)
{
    throw FileSystemError(path, operation, errno);
}

// No link is followed at a data file's name, and opening a pipe or a device does not wait for
// its other end nor make it the controlling terminal.
constexpr int DataFileFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// On a shared folder another machine may replace or create a file while this one holds its
// name's look-up from before: a network file system's client can go on naming the replaced file
// for a while. Listing the folder fetches its names afresh, and a FUSE client such as GlusterFS
// then forgets the look-ups that the listing contradicts.
void RefreshNames(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    NamesStartingWith(slash == std::string::npos ? std::string() : path.substr(0, slash + 1), "");
}

// The open fails with ESTALE when the file it looked up was replaced meanwhile, or with EEXIST
// when it was to be created and another machine created it first; opening again after fresh
// names resolves both. A file replaced right after the open answers its first status with
// ESTALE and is opened again too. Only a file replaced again at every attempt runs out of these.
constexpr int RacedOpenRetries = 16;

bool IsStale(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) != 0 && errno == ESTALE;
}

int OpenName(const std::string &path, int flags, mode_t mode)
{
    for (int attempt = 0;; ++attempt) {
        int descriptor = ::open(path.c_str(), flags | DataFileFlags, mode);
        if (descriptor >= 0 && attempt < RacedOpenRetries && IsStale(descriptor)) {
            ::close(descriptor);
            descriptor = -1;
            errno = ESTALE;
        }
        if (descriptor >= 0 || attempt == RacedOpenRetries)
            return descriptor;
        if (errno != ESTALE && (errno != EEXIST || (flags & O_EXCL) != 0))
            return descriptor;
        RefreshNames(path);
    }
}

struct Status {
    dev_t Device = 0;
    ino_t Inode = 0;
    nlink_t Links = 0;
    std::uint64_t Size = 0;
};

// The status of an open file as its file server has it now, not as this machine's client of a
// network file system remembers it; on a local file system it is the ordinary status.
std::optional<Status> FreshStatus(int descriptor)
{
    struct statx fresh {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_INO | STATX_NLINK | STATX_SIZE,
                &fresh) == 0)
        return Status{makedev(fresh.stx_dev_major, fresh.stx_dev_minor), fresh.stx_ino, fresh.stx_nlink,
                      fresh.stx_size};
    struct stat known {};
    if (::fstat(descriptor, &known) != 0)
        return std::nullopt;
    return Status{known.st_dev, known.st_ino, known.st_nlink,
                  known.st_size > 0 ? static_cast<std::uint64_t>(known.st_size) : 0};
}

NotRegularFileError::Kind KindOf(mode_t mode)
{
    using Kind = NotRegularFileError::Kind;
    if (S_ISLNK(mode))
        return Kind::SymbolicLink;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    if (S_ISDIR(mode))
        return Kind::Folder;
    return Kind::Other;
}

// An open that failed because something other than a regular file stands at the path (a link
// refused by O_NOFOLLOW, a pipe without a reader, a folder) says so; any other failure is the
// system's, with its errno.
[[noreturn]] void FailOpen(const std::string &path)
{
    const int error = errno;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
        throw NotRegularFileError(path, KindOf(entry.st_mode));
    errno = error;
    Fail(path, "open");
}

} // namespace

File::File(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}

File::File(File &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_))
{
}

File::~File()
{
    if (descriptor_ < 0)
        return;
    try {
        FileSteps::Ask(Step::Close, path_); // nothing can be reported while unwinding
    } catch (...) {
    }
    ::close(descriptor_);
}

File File::Open(const std::string &path, int flags, unsigned mode)
{
    const int descriptor =
        Run(Step::Open, path, [&] { return OpenName(path, flags, static_cast<mode_t>(mode)); });
    if (descriptor < 0)
        FailOpen(path);
    File file(descriptor, path);
    file.RequireRegularFile();
    return file;
}

std::optional<File> File::OpenIfPresent(const std::string &path, int flags)
{
    const int descriptor = Run(Step::Open, path, [&] { return OpenName(path, flags, 0); });
    if (descriptor < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        FailOpen(path);
    }
    File file(descriptor, path);
    file.RequireRegularFile();
    return file;
}

File File::OpenFolder(const std::string &folder)
{
    const int descriptor =
        Run(Step::Open, folder, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0)
        Fail(folder, "open");
    return File(descriptor, folder);
}

void File::RequireRegularFile()
{
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0)
        Fail(path_, "open");
    if (!S_ISREG(status.st_mode))
        throw NotRegularFileError(path_, KindOf(status.st_mode));
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) < 0)
        Fail(path_, "open");
}

std::uint64_t File::Size() const
{
    // A network file system's client may answer with the size it saw a while ago, and reads
    // stop there: what another machine appended since would be cut off.
    const std::optional<Status> status = FreshStatus(descriptor_);
    if (!status)
        Fail(path_, "read");
    return status->Size;
}

void File::ForgetCachedPages()
{
    // Dropping clean pages costs a local file no more than reading it from the disk.
    ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_DONTNEED);
}

std::string File::ReadStart(std::size_t count)
{
    std::string bytes(count, '\0');
    bytes.resize(ReadAt(0, bytes.data(), count));
    return bytes;
}

std::size_t File::ReadAt(std::uint64_t offset, char *into, std::size_t count)
{
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = Run(Step::Read, path_, [&] {
            return ::pread(descriptor_, into + filled, count - filled, static_cast<off_t>(offset + filled));
        });
        if (got < 0)
            Fail(path_, "read");
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

void File::WriteAt(std::uint64_t offset, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = Run(Step::Write, path_, [&] {
            return ::pwrite(descriptor_, bytes.data() + written, bytes.size() - written,
                            static_cast<off_t>(offset + written));
        });
        if (put < 0)
            Fail(path_, "write");
        if (put == 0) {
            errno = EIO;
            Fail(path_, "write");
        }
        written += static_cast<std::size_t>(put);
    }
}

void File::Truncate(std::uint64_t size)
{
    if (Run(Step::Write, path_, [&] { return ::ftruncate(descriptor_, static_cast<off_t>(size)); }) < 0)
        Fail(path_, "write");
}

void File::Flush()
{
    // For the user a failed flush is a failed write: the bytes did not reach the disk.
    if (Run(Step::Flush, path_, [this] { return ::fsync(descriptor_); }) < 0)
        Fail(path_, "write");
}

void File::Lock()
{
    // Polled rather than waited for in flock, so that a program holding the lock for good costs
    // a bounded wait, and the caller's window keeps painting meanwhile.
    using Clock = std::chrono::steady_clock;
    const LockWait &wait = CurrentLockWait();
    const Clock::time_point deadline = Clock::now() + wait.Limit;
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (Run(Step::Lock, path_, [this] { return ::flock(descriptor_, LOCK_EX | LOCK_NB); }) == 0)
            return;
        if (errno != EWOULDBLOCK)
            Fail(path_, "lock");
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            throw FileInUseError(path_);
        if (wait.WhileWaiting)
            wait.WhileWaiting();
        std::this_thread::sleep_for(std::min<Clock::duration>({pause, wait.Interval, deadline - now}));
        pause = std::min(pause * 2, wait.Interval);
    }
}

bool File::IsAtPath() const
{
    // The client of a shared folder may still name the file that another machine has replaced
    // or removed; the server knows that the replaced file has no name left.
    const std::optional<Status> opened = FreshStatus(descriptor_);
    if (!opened || opened->Links == 0)
        return false;
    struct stat named {};
    RefreshNames(path_);
    if (::lstat(path_.c_str(), &named) != 0)
        return false;
    return opened->Device == named.st_dev && opened->Inode == named.st_ino;
}

void File::Close()
{
    // The descriptor is released even when the step fails, and close is never retried.
    const int refused = FileSteps::Ask(Step::Close, path_);
    const int result = ::close(std::exchange(descriptor_, -1));
    if (refused != 0)
        errno = refused;
    if (refused != 0 || (result < 0 && errno != EINTR))
        Fail(path_, "close");
}

void Rename(const std::string &from, const std::string &to)
{
    if (Run(Step::Rename, to, [&] { return ::rename(from.c_str(), to.c_str()); }) < 0)
        Fail(to, "replace");
}

bool RemoveIfPresent(const std::string &path)
{
    if (Run(Step::Unlink, path, [&] { return ::unlink(path.c_str()); }) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    Fail(path, "remove");
}

void Remove(const std::string &path)
{
    if (Run(Step::Unlink, path, [&] { return ::unlink(path.c_str()); }) < 0)
        Fail(path, "remove");
}

void FlushFolder(const std::string &folder)
{
    File directory = File::OpenFolder(folder.empty() ? std::string(".") : folder);
    directory.Flush();
    directory.Close();
}

std::vector<std::string> NamesStartingWith(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(::opendir(folder.empty() ? "." : folder.c_str()),
                                                          &::closedir);
    if (!directory)
        return names;
    while (const dirent *entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) == prefix)
            names.emplace_back(name);
    }
    return names;
}

std::string JoinPath(const std::string &folder, const char *name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

} // namespace ExamData::Detail
