#include "File.h"

#include "DataFileError.h"
#include "FileStepsHook.h"
#include "LockWait.h"
#include "NamedFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

namespace ExamData::Detail {

using FileSteps::Step;

namespace {

// Runs one file-system call behind the hook; the result is the call's, or -1 with errno set.
template <typename Call> auto run(Step step, const std::string &path, Call call) -> decltype(call())
{
    if (const int refused = FileSteps::ask(step, path); refused != 0) {
        errno = refused;
        return -1;
    }
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

[[noreturn]] void fail(const std::string &path, const char *operation)
{
    throw FileSystemError(path, operation, errno);
}

// No link is followed at a data file's name, and opening a pipe or a device does not wait for
// its other end nor make it the controlling terminal.
constexpr int DataFileFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The folder part of a path, with its slash; empty for a bare name (the current folder).
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Hands each entry of a fresh listing of the folder to `visit` until it returns true; nothing
// when the folder cannot be read.
template <typename Visit> void listFolder(const std::string &folder, Visit visit)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(::opendir(folder.empty() ? "." : folder.c_str()),
                                                         &::closedir);
    if (!directory)
        return;
    while (const dirent *entry = ::readdir(directory.get())) {
        if (visit(*entry))
            return;
    }
}

// On a shared folder another machine may replace or create a file while this one holds its
// name's look-up from before: a network file system's client can go on naming the replaced file
// for a while. Listing the folder fetches its names afresh, and a FUSE client such as GlusterFS
// then forgets the look-ups that the listing contradicts.
void refreshNames(const std::string &path)
{
    listFolder(folderOf(path), [](const dirent &) { return false; });
}

// The file number that a fresh listing of the folder gives the path's name; none when the name
// is not listed.
std::optional<ino_t> listedFileNumber(const std::string &path)
{
    const std::string folder = folderOf(path);
    const std::string name = path.substr(folder.size());
    std::optional<ino_t> number;
    listFolder(folder, [&](const dirent &entry) {
        if (entry.d_name == name)
            number = entry.d_ino;
        return number.has_value();
    });
    return number;
}

// Whether a fresh listing of the folder has the path's name. The CIFS client believes for a
// second that a name it found missing is still missing, also when another machine has made it
// since; the listing comes from the server, and the client then forgets that belief.
bool isListed(const std::string &path)
{
    return listedFileNumber(path).has_value();
}

// The file systems where another machine can change a file while this one opens, maps or
// reads it, by the magic number that statfs gives them (the ones that <linux/magic.h> lacks are
// written out): network file systems and FUSE, which serves GlusterFS among others. The kernel's
// CIFS client has two, for SMB 1 and for SMB 2 and later.
enum class Share { Smb, Other };
struct NetworkFileSystem {
    std::uint32_t magic;
    Share share;
};
constexpr NetworkFileSystem NetworkFileSystems[] = {
    {0xFF534D42, Share::Smb},        // CIFS, SMB 1
    {0xFE534D42, Share::Smb},        // CIFS, SMB 2 and later
    {SMB_SUPER_MAGIC, Share::Other}, // the old smbfs
    {NFS_SUPER_MAGIC, Share::Other}, // NFS
    {0x65735546, Share::Other},      // FUSE
    {0x00C36400, Share::Other},      // Ceph
    {AFS_SUPER_MAGIC, Share::Other}, // AFS
    {0x01021997, Share::Other},      // 9P
};

// The file system's entry in NetworkFileSystems; nullptr for a file system of this machine.
const NetworkFileSystem *networkFileSystemOf(const struct statfs &system)
{
    const auto magic = static_cast<std::uint32_t>(system.f_type);
    for (const NetworkFileSystem &known : NetworkFileSystems) {
        if (known.magic == magic)
            return &known;
    }
    return nullptr;
}

// Whether the path's folder is on a network file system; also when that cannot be told.
bool isInNetworkFolder(const std::string &path)
{
    const std::string folder = folderOf(path);
    struct statfs system {};
    return ::statfs(folder.empty() ? "." : folder.c_str(), &system) != 0
           || networkFileSystemOf(system) != nullptr;
}

// Whether the option stands alone in a comma-separated list of mount options.
bool hasOption(const std::string &options, std::string_view option)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        if (std::string_view(options).substr(start, end - start) == option)
            return true;
        if (end == options.size())
            return false;
        start = end + 1;
    }
}

// Whether the CIFS client of the file system on `device` numbers its files as the server does
// (its default, `serverino`), not with numbers of its own (`noserverino`, which the client also
// turns to by itself for a server that gives no numbers). It says so among the options of the
// mount, which the system lists by device.
bool numbersFilesAsServer(dev_t device)
{
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ':' + std::to_string(minor(device));
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string mountId, parentId, numbers;
        fields >> mountId >> parentId >> numbers;
        const std::size_t separator = line.find(" - ");
        if (numbers != wanted || separator == std::string::npos)
            continue;
        std::istringstream systemFields(line.substr(separator + 3));
        std::string type, source, options;
        systemFields >> type >> source >> options;
        return hasOption(options, "serverino");
    }
    return false;
}

// The open fails with ESTALE when the file it looked up was replaced meanwhile (the CIFS client
// says EINVAL when the file it names is being deleted on the server, and ENOENT to a creating
// open of a name it still remembers), or with EEXIST when it was to be created and another
// machine created it first; opening again after fresh names resolves these. A file replaced right after the
// open answers its first status with ESTALE and is opened again too. On a folder of this machine no
// other machine races the open, and these errors (ENOENT for a folder that is gone) are final.
// Each retry pauses a millisecond longer than the one before, as a busy SMB client can take a moment
// to let go of the file it named before: the retries end after 120 ms of pauses in all, so that an
// open of a file replaced again at every attempt still ends within a fraction of a second. A caller
// that must outlast a longer race tries the open again itself (the results file does, for as long
// as a lock is waited for).
constexpr int RacedOpenRetries = 16;

bool isStale(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) != 0 && errno == ESTALE;
}

int openOnce(const std::string &path, int flags, mode_t mode)
{
    for (int attempt = 0;; ++attempt) {
        int descriptor = ::open(path.c_str(), flags | DataFileFlags, mode);
        if (descriptor >= 0 && attempt < RacedOpenRetries && isStale(descriptor)) {
            ::close(descriptor);
            descriptor = -1;
            errno = ESTALE;
        }
        if (descriptor >= 0 || attempt == RacedOpenRetries)
            return descriptor;
        const int error = errno;
        const bool creating = (flags & O_CREAT) != 0;
        if ((error != ESTALE && error != EINVAL && (error != ENOENT || !(creating || isListed(path)))
             && (error != EEXIST || (flags & O_EXCL) != 0))
            || (attempt == 0 && !isInNetworkFolder(path))) {
            errno = error;
            return descriptor;
        }
        refreshNames(path);
        // A busy SMB client can take a moment to let go of the file it named before.
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
    }
}

struct Status {
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    std::uint64_t size = 0;
};

Status knownStatus(const struct stat &known)
{
    return Status{known.st_dev, known.st_ino, known.st_nlink,
                  known.st_size > 0 ? static_cast<std::uint64_t>(known.st_size) : 0};
}

// The status of an open file as its file server has it now, not as this machine's client of a
// network file system remembers it; on a local file system it is the ordinary status. None when
// the server cannot vouch for the file: a CIFS client then answers ESTALE, since the name it
// asks about names another file now, while what it remembers still says the file is there.
// Only where the system cannot ask the server at all does what the client remembers stand in.
std::optional<Status> serverStatus(int descriptor)
{
    struct statx fresh {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_INO | STATX_NLINK | STATX_SIZE,
                &fresh)
        == 0)
        return Status{makedev(fresh.stx_dev_major, fresh.stx_dev_minor), fresh.stx_ino, fresh.stx_nlink,
                      fresh.stx_size};
    struct stat known {};
    if (errno != ENOSYS || ::fstat(descriptor, &known) != 0)
        return std::nullopt;
    return knownStatus(known);
}

// As serverStatus, but a file that the server no longer names still has the status it had: a
// program reading a file replaced meanwhile reads it whole, as it was.
std::optional<Status> freshStatus(int descriptor)
{
    if (std::optional<Status> status = serverStatus(descriptor))
        return status;
    struct stat known {};
    if (::fstat(descriptor, &known) != 0)
        return std::nullopt;
    return knownStatus(known);
}

NotRegularFileError::Kind kindOf(mode_t mode)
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
[[noreturn]] void failOpen(const std::string &path)
{
    const int error = errno;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
        throw NotRegularFileError(path, kindOf(entry.st_mode));
    errno = error;
    fail(path, "open");
}

struct Opened {
    int descriptor = -1;
    bool created = false;
};

// An open that may create the file tells whether it did: only a file made here may be given
// the folder's permissions. It creates exclusively and, where the file exists, opens it as it
// is; a file removed in between is created again.
Opened openName(const std::string &path, int flags, mode_t mode)
{
    if ((flags & O_CREAT) == 0 || (flags & O_EXCL) != 0)
        return {openOnce(path, flags, mode), (flags & O_CREAT) != 0};
    for (;;) {
        const int created = openOnce(path, flags | O_EXCL, mode);
        if (created >= 0 || errno != EEXIST)
            return {created, created >= 0};
        const int existing = openOnce(path, flags & ~O_CREAT, mode);
        if (existing >= 0 || errno != ENOENT)
            return {existing, false};
    }
}

// Where another machine can change a file while this one maps it, a mapped page may hold what
// the file was before, and a file shortened elsewhere ends a program that reads behind its new
// end: the file systems of NetworkFileSystems. Their files are read instead.
bool isOnNetworkFileSystem(int descriptor)
{
    struct statfs system {};
    return ::fstatfs(descriptor, &system) != 0 || networkFileSystemOf(system) != nullptr;
}

// A file shortened in place while it is mapped ends the program that reads behind its new end
// (SIGBUS), and a damaged file must never do that. The suite itself only ever replaces a data
// file by a rename, which leaves a mapped file as it was; so a file is mapped only where nobody
// but this process's user and root can write to it in place, and never on a network file system.
bool mayChangeUnderMapping(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || isOnNetworkFileSystem(descriptor))
        return true;
    const bool othersMayWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool trustedOwner = status.st_uid == ::geteuid() || status.st_uid == 0;
    return othersMayWrite || !trustedOwner;
}

std::size_t pageSize()
{
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

int openFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::Read:
        return O_RDONLY;
    case OpenMode::ReadWrite:
        return O_RDWR;
    case OpenMode::ReadWriteCreate:
        return O_RDWR | O_CREAT;
    case OpenMode::CreateNew:
        return O_WRONLY | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

// The lock of LockedByte, for the life of the open file description, as a Windows program
// takes it with LockFileEx (and Wine and file servers map that lock to this one).
struct flock lockedByte()
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(LockedByte);
    range.l_len = 1;
    return range;
}

// Whether the file system is a share of the kernel's CIFS client.
bool isSmbFileSystem(const struct statfs &system)
{
    const NetworkFileSystem *const known = networkFileSystemOf(system);
    return known != nullptr && known->share == Share::Smb;
}

// The CIFS client sends both kinds of lock to the server as byte ranges of the one open file,
// where the whole-file range of the flock already covers LockedByte and so excludes a Windows
// program's lock of it too; a second, overlapping lock through the same file would be refused
// as held by someone else. The CIFS client cannot tell the file system of a file that another
// machine has removed meanwhile, so then the folder tells.
bool locksByteThroughFlock(int handle, const std::string &path)
{
    struct statfs system {};
    if (::fstatfs(handle, &system) == 0)
        return isSmbFileSystem(system);
    const std::string folder = folderOf(path);
    return ::statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 && isSmbFileSystem(system);
}

} // namespace

Mapping::~Mapping()
{
    if (m_start != nullptr)
        ::munmap(const_cast<char *>(m_start), m_size);
}

void Mapping::shrink(std::size_t size)
{
    const std::size_t kept = (size + pageSize() - 1) / pageSize() * pageSize();
    if (kept >= m_size)
        return;
    ::munmap(const_cast<char *>(m_start) + kept, m_size - kept);
    m_size = kept;
}

File File::open(const std::string &path, OpenMode mode)
{
    Opened opened;
    // An SMB client answers EBUSY while another machine's program holds the file without sharing
    // it with writers.
    const bool done = waitWhileInUse(path, [&] {
        return run(Step::Open, path,
                   [&] {
                       opened = openName(path, openFlags(mode), 0666);
                       return opened.descriptor;
                   })
               >= 0;
    });
    if (!done)
        failOpen(path);
    File file(Handle(opened.descriptor), path, opened.created);
    file.requireRegularFile();
    return file;
}

std::optional<File> File::openIfPresent(const std::string &path, OpenMode mode)
{
    int descriptor = -1;
    waitWhileInUse(path, [&] {
        descriptor = run(Step::Open, path, [&] { return openOnce(path, openFlags(mode), 0666); });
        return descriptor >= 0;
    });
    if (descriptor < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        failOpen(path);
    }
    File file(Handle(descriptor), path);
    file.requireRegularFile();
    return file;
}

File File::openFolder(const std::string &folder)
{
    const int descriptor =
        run(Step::Open, folder, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0)
        fail(folder, "open");
    return File(Handle(descriptor), folder);
}

File File::openNamed(const std::string &path)
{
    Handle opened(run(Step::Open, path,
                      [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (!opened)
        fail(path, "open");
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0)
        fail(path, "open");
    if (!S_ISREG(status.st_mode))
        throw NotRegularFileError(path, kindOf(status.st_mode));
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        fail(path, "open");
    return File(std::move(opened), path);
}

File File::openScratch(const std::string &path)
{
    const std::string folder = folderOf(path);
    const int opened = run(Step::Open, path, [&] {
        const int file = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
            return file;
        // A file system without files of no name: one of a name that goes at once.
        std::string pattern = folder + "/.export.XXXXXX";
        const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (named >= 0)
            ::unlink(pattern.c_str());
        return named;
    });
    if (opened < 0)
        fail(path, "write");
    return File(Handle(opened), path);
}

std::string File::nameForLibrary() const
{
    return "/proc/self/fd/" + std::to_string(m_handle.get());
}

void File::requireRegularFile()
{
    struct stat status {};
    if (::fstat(m_handle.get(), &status) != 0)
        fail(m_path, "open");
    if (!S_ISREG(status.st_mode))
        throw NotRegularFileError(m_path, kindOf(status.st_mode));
    if (status.st_nlink > 1)
        throw NotRegularFileError(m_path, NotRegularFileError::Kind::HardLink);
    const int flags = ::fcntl(m_handle.get(), F_GETFL);
    if (flags < 0 || ::fcntl(m_handle.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        fail(m_path, "open");
}

std::uint64_t File::size() const
{
    // A network file system's client may answer with the size it saw a while ago, and reads
    // stop there: what another machine appended since would be cut off.
    const std::optional<Status> status = freshStatus(m_handle.get());
    if (!status)
        fail(m_path, "read");
    return status->size;
}

std::optional<Mapping> File::mapStart(std::size_t size) const
{
    if (size == 0 || mayChangeUnderMapping(m_handle.get()) || FileSteps::ask(Step::Map, m_path) != 0)
        return std::nullopt;
    void *const start = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_handle.get(), 0);
    if (start == MAP_FAILED)
        return std::nullopt;
    return Mapping(static_cast<const char *>(start), size);
}

std::uint64_t File::device() const
{
    struct stat status {};
    if (::fstat(m_handle.get(), &status) != 0)
        fail(m_path, "read");
    return static_cast<std::uint64_t>(status.st_dev);
}

void File::forgetCachedPages()
{
    // Dropping clean pages costs a local file no more than reading it from the disk.
    ::posix_fadvise(m_handle.get(), 0, 0, POSIX_FADV_DONTNEED);
}

std::size_t File::readAt(std::uint64_t offset, char *into, std::size_t count)
{
    // The locks of an SMB share bar the locked bytes to every other opener, so a read on one
    // machine is refused with EACCES while another machine writes under its lock (a read of an
    // open file is never refused for want of a permission): it is tried again as a lock is
    // waited for.
    InUseWait inUse(m_path);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = run(Step::Read, m_path, [&] {
            return ::pread(m_handle.get(), into + filled, count - filled,
                           static_cast<off_t>(offset + filled));
        });
        if (got < 0 && errno == EACCES) {
            inUse.pause();
            continue;
        }
        if (got < 0)
            fail(m_path, "read");
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

void File::writeAt(std::uint64_t offset, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = run(Step::Write, m_path, [&] {
            return ::pwrite(m_handle.get(), bytes.data() + written, bytes.size() - written,
                            static_cast<off_t>(offset + written));
        });
        if (put < 0)
            fail(m_path, "write");
        if (put == 0) {
            errno = EIO;
            fail(m_path, "write");
        }
        written += static_cast<std::size_t>(put);
    }
}

void File::truncate(std::uint64_t size)
{
    if (run(Step::Write, m_path, [&] { return ::ftruncate(m_handle.get(), static_cast<off_t>(size)); }) < 0)
        fail(m_path, "write");
}

void File::flush()
{
    // For the user a failed flush is a failed write: the bytes did not reach the disk.
    if (run(Step::Flush, m_path, [this] { return ::fsync(m_handle.get()); }) < 0)
        fail(m_path, "write");
}

bool File::tryLock()
{
    if (run(Step::Lock, m_path, [this] { return ::flock(m_handle.get(), LOCK_EX | LOCK_NB); }) != 0) {
        // The CIFS client answers a lock that another machine holds with EACCES.
        if (errno != EWOULDBLOCK && errno != EACCES)
            fail(m_path, "lock");
        return false;
    }
    if (locksByteThroughFlock(m_handle.get(), m_path))
        return true;
    struct flock range = lockedByte();
    if (run(Step::Lock, m_path, [&] { return ::fcntl(m_handle.get(), F_OFD_SETLK, &range); }) == 0)
        return true;
    const int error = errno;
    ::flock(m_handle.get(), LOCK_UN);
    if (error != EAGAIN && error != EACCES) {
        errno = error;
        fail(m_path, "lock");
    }
    return false;
}

void File::requireReachable() const
{
    if (!serverStatus(m_handle.get()))
        fail(m_path, "lock");
}

bool File::isAtPath() const
{
    // The client of a shared folder may still name the file that another machine has replaced
    // or removed; the server knows that the replaced file has no name left.
    const std::optional<Status> opened = serverStatus(m_handle.get());
    if (!opened || opened->links == 0)
        return false;
    // While this machine holds a file open, the CIFS client answers every question about its
    // name through that open file, also once another machine has replaced it there (and the
    // server says that it has no link left, the client takes it for one). Only the folder's
    // listing comes from the server's names.
    if (isOnSmbShare(folderOf(m_path)) && numbersFilesAsServer(opened->device))
        return listedFileNumber(m_path) == opened->inode;
    struct stat named {};
    refreshNames(m_path);
    if (::lstat(m_path.c_str(), &named) != 0)
        return false;
    return opened->device == named.st_dev && opened->inode == named.st_ino;
}

namespace {

// A rename, or false with errno set; one that an SMB server refuses while another machine's
// program holds either file without sharing it is waited for.
bool renamed(const std::string &from, const std::string &to)
{
    return waitWhileInUse(
        to, [&] { return run(Step::Rename, to, [&] { return ::rename(from.c_str(), to.c_str()); }) == 0; });
}

bool unlinked(const std::string &path)
{
    return waitWhileInUse(
        path, [&] { return run(Step::Unlink, path, [&] { return ::unlink(path.c_str()); }) == 0; });
}

} // namespace

void rename(const std::string &from, const std::string &to)
{
    if (!renamed(from, to))
        fail(to, "replace");
}

bool renameIfPresent(const std::string &from, const std::string &to)
{
    if (renamed(from, to))
        return true;
    if (errno == ENOENT)
        return false;
    fail(to, "replace");
}

bool renameIfAbsent(const std::string &from, const std::string &to)
{
    if (waitWhileInUse(to, [&] {
            return run(Step::Rename, to,
                       [&] {
                           return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
                       })
                   == 0;
        }))
        return true;
    if (errno == EEXIST || errno == ENOENT)
        return false;
    fail(to, "replace");
}

bool isOpenable(const std::string &path)
{
    return bool(
        Handle(run(Step::Open, path, [&] { return ::open(path.c_str(), O_RDONLY | DataFileFlags); })));
}

bool isPresent(const std::string &path)
{
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 || errno != ENOENT || isListed(path);
}

bool mayLeaveNameFree(const std::string &folder)
{
    const Handle opened(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return opened && isOnNetworkFileSystem(opened.get());
}

bool isOnSmbShare(const std::string &folder)
{
    struct statfs system {};
    return ::statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 && isSmbFileSystem(system);
}

bool removeIfPresent(const std::string &path)
{
    if (unlinked(path))
        return true;
    if (errno == ENOENT)
        return false;
    fail(path, "remove");
}

void remove(const std::string &path)
{
    if (!unlinked(path))
        fail(path, "remove");
}

void flushFolder(const std::string &folder)
{
    File directory = File::openFolder(folder.empty() ? std::string(".") : folder);
    directory.flush();
    directory.close();
}

std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    listFolder(folder, [&](const dirent &entry) {
        const std::string_view name = entry.d_name;
        if (name.substr(0, prefix.size()) == prefix)
            names.emplace_back(name);
        return false;
    });
    return names;
}

std::optional<EntryStatus> statusAt(const std::string &path, bool followLinks)
{
    struct stat status {};
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
        return std::nullopt;
    return EntryStatus{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                       static_cast<std::int64_t>(status.st_size),
                       static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000
                           + status.st_mtim.tv_nsec,
                       S_ISDIR(status.st_mode)};
}

std::string systemHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

long currentProcessId()
{
    return ::getpid();
}

bool isRunning(long process)
{
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

} // namespace ExamData::Detail

namespace ExamData {

Handle::Handle()
    : m_native(-1)
{
}

Handle::Handle(NativeHandle native)
    : m_native(native < 0 ? -1 : native)
{
}

Handle::Handle(Handle &&other) noexcept
    : m_native(std::exchange(other.m_native, -1))
{
}

Handle &Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        close();
        m_native = std::exchange(other.m_native, -1);
    }
    return *this;
}

Handle::~Handle()
{
    if (m_native >= 0)
        ::close(m_native);
}

Handle::operator bool() const
{
    return m_native >= 0;
}

bool Handle::close()
{
    // Linux releases the descriptor also when close is interrupted, so that is no failure, and
    // close is never retried.
    const int native = std::exchange(m_native, -1);
    return native < 0 || ::close(native) == 0 || errno == EINTR;
}

} // namespace ExamData

namespace ExamData::NamedFile {

Target targetAt(const std::string &path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return Target::Absent;
        throw FileSystemError(path, "write", errno);
    }
    if (S_ISLNK(status.st_mode))
        return Target::SymbolicLink;
    if (!S_ISREG(status.st_mode))
        return Target::NotRegularFile;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Target::ReadOnly;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileSystemError(path, "write", errno);
    return Target::Writable;
}

bool writeStandardOutput(std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

} // namespace ExamData::NamedFile
