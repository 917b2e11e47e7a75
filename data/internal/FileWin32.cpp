#include "File.h"

#include "DataFileError.h"
#include "FileStepsHook.h"
#include "LockWait.h"
#include "NamedFile.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

// The file layer on Windows. Paths are UTF-8; every call takes the long form of the absolute path
// (\\?\C:\... or \\?\UNC\server\share\...), so neither the length limit of old programs nor the
// reserved device names (NUL, CON, ...) apply to a data file's name.
namespace ExamData::Detail {

using FileSteps::Step;

int errnoOf(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    // A file server that cannot be reached is no answer about the file: were it ENOENT, a load
    // would find no file and show an empty list while the server holds the records.
    case ERROR_BAD_NETPATH:
    case ERROR_REM_NOT_LIST:
    case ERROR_HOST_UNREACHABLE:
        return EHOSTUNREACH;
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_NO_NETWORK:
        return ENETUNREACH;
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_VC_DISCONNECTED:
    case ERROR_CONNECTION_ABORTED:
        return ENOTCONN;
    case ERROR_SEM_TIMEOUT:
        return ETIMEDOUT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    // The file is held by another program in a way that bars this call for now: opened without
    // sharing, or its bytes locked.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    default:
        return EIO;
    }
}

namespace {

[[noreturn]] void fail(const std::string &path, const char *operation)
{
    throw FileSystemError(path, operation, errno);
}

// Runs one system call behind the hook; false with errno set when the hook refuses it or the
// call fails.
template <typename Call> bool run(Step step, const std::string &path, Call call)
{
    if (const int refused = FileSteps::ask(step, path); refused != 0) {
        errno = refused;
        return false;
    }
    if (call())
        return true;
    errno = errnoOf(::GetLastError());
    return false;
}

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

std::string utf8(const wchar_t *text, std::size_t length)
{
    if (length == 0)
        return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

std::wstring systemPath(const std::string &path)
{
    const std::wstring given = wide(path.empty() ? std::string(".") : path);
    if (given.starts_with(LR"(\\?\)") || given.starts_with(LR"(\\.\)"))
        return given;
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return given;
    std::wstring full(size, L'\0');
    full.resize(::GetFullPathNameW(given.c_str(), size, full.data(), nullptr));
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

namespace {

using Kind = NotRegularFileError::Kind;

// A pipe or a device opened at a data file's name is refused as what it is.
void requireDiskFile(HANDLE handle, const std::string &path)
{
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return;
    case FILE_TYPE_PIPE:
        throw NotRegularFileError(path, Kind::Pipe);
    case FILE_TYPE_CHAR:
        throw NotRegularFileError(path, Kind::Device);
    default:
        throw NotRegularFileError(path, Kind::Other);
    }
}

// What stands at the path, a reparse point not followed; std::nullopt for a regular file or
// nothing at all.
std::optional<Kind> otherKindAt(const std::wstring &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Kind::SymbolicLink;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Kind::Folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return Kind::Device;
    return std::nullopt;
}

struct ModeFlags {
    DWORD access;
    DWORD disposition;
};

ModeFlags modeFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::Read:
        return {GENERIC_READ, OPEN_EXISTING};
    case OpenMode::ReadWrite:
        return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING};
    case OpenMode::ReadWriteCreate:
        return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
    case OpenMode::CreateNew:
        return {GENERIC_WRITE, CREATE_NEW};
    }
    return {GENERIC_READ, OPEN_EXISTING};
}

// Every program of the suite lets the others read, write, rename and remove a file it has open,
// as on POSIX systems; who may change a file at the moment is a matter of the lock alone.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the path; INVALID_HANDLE_VALUE with the system's error otherwise.
HANDLE openName(const std::wstring &path, OpenMode mode)
{
    const ModeFlags flags = modeFlags(mode);
    return ::CreateFileW(path.c_str(), flags.access, ShareAll, nullptr, flags.disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether this program runs under Wine, which says so by an export of its ntdll.
bool isUnderWine()
{
    static const bool wine = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// Whether no other machine can change the file behind this PC's back, so that what this PC's
// cache holds of it is what the file holds: a file on a fixed drive of this PC, under Windows
// itself. A network drive's file can change on its server. Under Wine every folder of the Linux
// system is on a fixed drive (Z:), whatever is mounted there: a FUSE or CIFS mount, whose pages
// the Linux kernel keeps while another machine writes the file. A Windows program cannot tell
// the mounts apart, so under Wine no drive is vouched for.
bool isOnVouchedDrive(const std::wstring &path)
{
    return !isUnderWine() && !path.starts_with(LR"(\\?\UNC\)") && path.size() >= 7
           && ::GetDriveTypeW(path.substr(4, 3).c_str()) == DRIVE_FIXED;
}

// The status of the open file as its file server has it now.
std::optional<BY_HANDLE_FILE_INFORMATION> statusOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION status{};
    if (::GetFileInformationByHandle(handle, &status) == 0)
        return std::nullopt;
    return status;
}

std::uint64_t joined(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Nanoseconds since 1970 of a FILETIME, which counts 100 ns from 1601.
std::int64_t nanosecondsOf(const FILETIME &time)
{
    constexpr std::int64_t from1601To1970 = 116'444'736'000'000'000;
    return (static_cast<std::int64_t>(joined(time.dwHighDateTime, time.dwLowDateTime)) - from1601To1970)
           * 100;
}

// Opens the entry at the path only to look at it: a reparse point is followed only when
// `followLinks`, and a folder opens too.
Handle entryAt(const std::wstring &path, bool followLinks)
{
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return Handle(::CreateFileW(path.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

OVERLAPPED lockedByte()
{
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(LockedByte & 0xFFFF'FFFF);
    range.OffsetHigh = static_cast<DWORD>(LockedByte >> 32);
    return range;
}

// The file's name freed at once: on Windows a removed file that another program still has
// open keeps its name until it is closed, and a program that wants to create the file anew
// would be refused meanwhile. Moved aside first, it goes freely.
bool removeName(const std::string &path)
{
    const std::wstring aside = systemPath(asideName(path));
    if (::MoveFileExW(systemPath(path).c_str(), aside.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        == 0)
        return false;
    ::DeleteFileW(aside.c_str());
    return true;
}

} // namespace

Mapping::~Mapping()
{
    if (m_start != nullptr)
        ::UnmapViewOfFile(m_start);
}

void Mapping::shrink(std::size_t)
{
    // A view is unmapped whole on Windows; its pages go with it.
}

File File::open(const std::string &path, OpenMode mode)
{
    std::optional<File> file = openIfPresent(path, mode);
    if (!file) {
        errno = ENOENT;
        fail(path, "open");
    }
    return std::move(*file);
}

std::optional<File> File::openIfPresent(const std::string &path, OpenMode mode)
{
    const std::wstring name = systemPath(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Another program that opened the file without sharing it (an editor, a backup) is waited for.
    if (!waitWhileInUse(path, [&] {
            return run(Step::Open, path, [&] {
                handle = openName(name, mode);
                return handle != INVALID_HANDLE_VALUE;
            });
        })) {
        const int error = errno;
        if (const std::optional<Kind> kind = otherKindAt(name))
            throw NotRegularFileError(path, *kind);
        if (error == ENOENT)
            return std::nullopt;
        errno = error;
        fail(path, "open");
    }
    // OPEN_ALWAYS tells whether the file was there: ERROR_ALREADY_EXISTS when it was.
    const bool created = mode == OpenMode::CreateNew
                         || (mode == OpenMode::ReadWriteCreate && ::GetLastError() != ERROR_ALREADY_EXISTS);
    File file(Handle(handle), path, created);
    file.requireRegularFile();
    return file;
}

File File::openNamed(const std::string &path)
{
    const std::wstring name = systemPath(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!waitWhileInUse(path, [&] {
            return run(Step::Open, path, [&] {
                handle = ::CreateFileW(name.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
                return handle != INVALID_HANDLE_VALUE;
            });
        })) {
        const int error = errno;
        if (const std::optional<Kind> kind = otherKindAt(name); kind && *kind != Kind::SymbolicLink)
            throw NotRegularFileError(path, *kind);
        errno = error;
        fail(path, "open");
    }
    Handle opened(handle);
    requireDiskFile(opened.get(), path);
    return File(std::move(opened), path);
}

File File::openScratch(const std::string &path)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!run(Step::Open, path, [&] {
            handle = ::CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        }))
        fail(path, "write");
    return File(Handle(handle), path);
}

std::string File::nameForLibrary() const
{
    return m_path;
}

void File::requireRegularFile()
{
    requireDiskFile(m_handle.get(), m_path);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(m_handle.get(), FileAttributeTagInfo, &tag, sizeof tag) == 0) {
        errno = errnoOf(::GetLastError());
        fail(m_path, "open");
    }
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        throw NotRegularFileError(m_path, Kind::SymbolicLink);
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw NotRegularFileError(m_path, Kind::Folder);
    const std::optional<BY_HANDLE_FILE_INFORMATION> status = statusOf(m_handle.get());
    if (status && status->nNumberOfLinks > 1)
        throw NotRegularFileError(m_path, Kind::HardLink);
}

std::uint64_t File::size() const
{
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(m_handle.get(), &size) == 0) {
        errno = errnoOf(::GetLastError());
        fail(m_path, "read");
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::uint64_t File::device() const
{
    const std::optional<BY_HANDLE_FILE_INFORMATION> status = statusOf(m_handle.get());
    if (!status) {
        errno = errnoOf(::GetLastError());
        fail(m_path, "read");
    }
    return status->dwVolumeSerialNumber;
}

std::optional<Mapping> File::mapStart(std::size_t size) const
{
    // Only a file on this PC's own disk is mapped: on a file server another PC may change it
    // under the mapping. Windows refuses to shorten a file while a view of it exists, so a
    // mapped file cannot end under its reader.
    if (size == 0 || FileSteps::ask(Step::Map, m_path) != 0 || !isOnVouchedDrive(systemPath(m_path)))
        return std::nullopt;
    const Handle section(::CreateFileMappingW(m_handle.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!section)
        return std::nullopt;
    const void *start = ::MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, size);
    if (start == nullptr)
        return std::nullopt;
    return Mapping(static_cast<const char *>(start), size);
}

void File::forgetCachedPages()
{
    // Where the file may be kept below Windows' own cache (under Wine, in the Linux kernel's pages
    // of a FUSE mount), no Windows call drops those pages: under Wine on GlusterFS a count that
    // another mount wrote in place was read stale by every read, through a mapping too and with
    // FILE_FLAG_NO_BUFFERING, which Wine ignores. A new open of the file drops them where the
    // client keeps none across opens (GlusterFS mounted with fopen-keep-cache off, and the CIFS
    // client), and the reads of this handle are fresh then. A file server's Windows client keeps
    // no pages of a file that another machine writes: with leases, the server revokes its lease
    // first; without, it keeps none at all.
    if (isOnVouchedDrive(systemPath(m_path)))
        return;
    const Handle fresh(::CreateFileW(systemPath(m_path).c_str(), GENERIC_READ, ShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

std::size_t File::readAt(std::uint64_t offset, char *into, std::size_t count)
{
    constexpr std::size_t largestCall = 1 << 30;
    InUseWait inUse(m_path);
    std::size_t filled = 0;
    while (filled < count) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + filled) & 0xFFFF'FFFF);
        at.OffsetHigh = static_cast<DWORD>((offset + filled) >> 32);
        DWORD got = 0;
        // A read that starts at the end reports it as an error of its own.
        if (!run(Step::Read, m_path, [&] {
                return ::ReadFile(m_handle.get(), into + filled,
                                  static_cast<DWORD>(std::min(count - filled, largestCall)), &got, &at)
                           != 0
                       || ::GetLastError() == ERROR_HANDLE_EOF;
            })) {
            // A file server bars the bytes that another machine has locked to every other opener,
            // as a Linux PC's lock of the whole file does while it writes: Windows answers
            // ERROR_LOCK_VIOLATION, Wine on a CIFS mount ERROR_ACCESS_DENIED (a read of a file
            // open for reading is never refused for want of a permission). It is tried again as a
            // lock is waited for.
            if (errno != EBUSY && errno != EACCES)
                fail(m_path, "read");
            inUse.pause();
            continue;
        }
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

void File::writeAt(std::uint64_t offset, std::string_view bytes)
{
    constexpr std::size_t largestCall = 1 << 30;
    std::size_t written = 0;
    while (written < bytes.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + written) & 0xFFFF'FFFF);
        at.OffsetHigh = static_cast<DWORD>((offset + written) >> 32);
        DWORD put = 0;
        if (!run(Step::Write, m_path, [&] {
                return ::WriteFile(m_handle.get(), bytes.data() + written,
                                   static_cast<DWORD>(std::min(bytes.size() - written, largestCall)), &put,
                                   &at)
                       != 0;
            }))
            fail(m_path, "write");
        if (put == 0) {
            errno = EIO;
            fail(m_path, "write");
        }
        written += put;
    }
}

void File::truncate(std::uint64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!run(Step::Write, m_path, [&] {
            return ::SetFileInformationByHandle(m_handle.get(), FileEndOfFileInfo, &end, sizeof end) != 0;
        }))
        fail(m_path, "write");
}

void File::flush()
{
    // For the user a failed flush is a failed write: the bytes did not reach the disk.
    if (!run(Step::Flush, m_path, [this] { return ::FlushFileBuffers(m_handle.get()) != 0; }))
        fail(m_path, "write");
}

bool File::tryLock()
{
    OVERLAPPED range = lockedByte();
    if (run(Step::Lock, m_path, [&] {
            return ::LockFileEx(m_handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                                &range)
                   != 0;
        }))
        return true;
    if (errno != EBUSY)
        fail(m_path, "lock");
    return false;
}

void File::requireReachable() const
{
    if (!statusOf(m_handle.get())) {
        errno = errnoOf(::GetLastError());
        fail(m_path, "lock");
    }
}

bool File::isAtPath() const
{
    const std::optional<BY_HANDLE_FILE_INFORMATION> opened = statusOf(m_handle.get());
    if (!opened || opened->nNumberOfLinks == 0)
        return false;
    const Handle named = entryAt(systemPath(m_path), false);
    const std::optional<BY_HANDLE_FILE_INFORMATION> there = statusOf(named.get());
    return there && there->dwVolumeSerialNumber == opened->dwVolumeSerialNumber
           && there->nFileIndexHigh == opened->nFileIndexHigh
           && there->nFileIndexLow == opened->nFileIndexLow;
}

namespace {

// Moves the replacement into the place of the file that a program made at the name meanwhile; an
// appender gives such a file up unwritten beside a replacement's new file (see ResultsFile).
// Under Wine another program of this PC that holds that file open makes the move fail with
// ERROR_ACCESS_DENIED for as long as it does: that is waited for too.
bool moveOver(const std::wstring &source, const std::wstring &target, const std::string &to)
{
    return waitWhileInUse(to, [&] {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            != 0)
            return true;
        const DWORD error = ::GetLastError();
        errno = error == ERROR_ACCESS_DENIED ? EBUSY : errnoOf(error);
        return false;
    });
}

} // namespace

void rename(const std::string &from, const std::string &to)
{
    // ReplaceFileW keeps the replaced file's permissions and attributes on the new one; a first
    // file, which has none to keep, is moved into place.
    const std::wstring source = systemPath(from);
    const std::wstring target = systemPath(to);
    bool replacedIsGone = false;
    if (waitWhileInUse(to, [&] {
            return run(Step::Rename, to, [&] {
                if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr)
                    != 0)
                    return true;
                const DWORD error = ::GetLastError();
                replacedIsGone = error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
                if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                    return false;
                return ::MoveFileExW(source.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                       != 0;
            });
        }))
        return;
    if (!replacedIsGone)
        fail(to, "replace");
    // ReplaceFileW replaces in two steps: it moves the replaced file away (Wine deletes it at
    // once), then the replacement into its place. A program that made a file at the name in
    // between (an appender on another PC) makes the second step fail, and the replacement, now
    // the only copy of the data, still has its own name: the move is finished over that file. If
    // it cannot be, the replacement is kept under a name aside of the suite's own (see asideName)
    // instead of being removed as a failed replacement's file is, and the failure is reported.
    const int error = errno;
    try {
        if (moveOver(source, target, to))
            return;
    } catch (...) {
        ::MoveFileExW(source.c_str(), systemPath(asideName(to)).c_str(), MOVEFILE_WRITE_THROUGH);
        throw;
    }
    ::MoveFileExW(source.c_str(), systemPath(asideName(to)).c_str(), MOVEFILE_WRITE_THROUGH);
    errno = error;
    fail(to, "replace");
}

bool renameIfAbsent(const std::string &from, const std::string &to)
{
    if (waitWhileInUse(to, [&] {
            return run(Step::Rename, to, [&] {
                return ::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)
                       != 0;
            });
        }))
        return true;
    if (errno == EEXIST || errno == ENOENT)
        return false;
    fail(to, "replace");
}

bool renameIfPresent(const std::string &from, const std::string &to)
{
    const std::wstring source = systemPath(from);
    const std::wstring target = systemPath(to);
    if (waitWhileInUse(to, [&] {
            return run(Step::Rename, to, [&] {
                return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
            });
        }))
        return true;
    if (errno == ENOENT)
        return false;
    fail(to, "replace");
}

bool isOpenable(const std::string &path)
{
    return run(Step::Open, path, [&] {
        return bool(Handle(::CreateFileW(systemPath(path).c_str(), GENERIC_READ, ShareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    });
}

bool isPresent(const std::string &path)
{
    if (::GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool mayLeaveNameFree(const std::string &folder)
{
    return !isOnVouchedDrive(systemPath(folder));
}

bool isOnSmbShare(const std::string &)
{
    // Moving a file aside is the way round a fault of Linux's CIFS client; here a replacement
    // goes through ReplaceFileW and a removal already renames the file aside first (see remove).
    return false;
}

bool removeIfPresent(const std::string &path)
{
    if (waitWhileInUse(path, [&] { return run(Step::Unlink, path, [&] { return removeName(path); }); }))
        return true;
    if (errno == ENOENT)
        return false;
    fail(path, "remove");
}

void remove(const std::string &path)
{
    if (!waitWhileInUse(path, [&] { return run(Step::Unlink, path, [&] { return removeName(path); }); }))
        fail(path, "remove");
}

void flushFolder(const std::string &)
{
    // A folder cannot be flushed on Windows: every rename here writes through
    // (MOVEFILE_WRITE_THROUGH), and a new file's entry is on disk with its first flush.
}

std::vector<std::string> namesStartingWith(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = systemPath(folder) + L"\\*";
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = utf8(entry.cFileName, std::char_traits<wchar_t>::length(entry.cFileName));
        if (name.starts_with(prefix))
            names.push_back(std::move(name));
    } while (::FindNextFileW(search, &entry) != 0);
    ::FindClose(search);
    return names;
}

std::optional<EntryStatus> statusAt(const std::string &path, bool followLinks)
{
    const Handle file = entryAt(systemPath(path), followLinks);
    const std::optional<BY_HANDLE_FILE_INFORMATION> status = statusOf(file.get());
    if (!status)
        return std::nullopt;
    return EntryStatus{status->dwVolumeSerialNumber, joined(status->nFileIndexHigh, status->nFileIndexLow),
                       static_cast<std::int64_t>(joined(status->nFileSizeHigh, status->nFileSizeLow)),
                       nanosecondsOf(status->ftLastWriteTime),
                       (status->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

std::string systemHostName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (::GetComputerNameW(name, &length) == 0)
        return {};
    return utf8(name, length);
}

long currentProcessId()
{
    return static_cast<long>(::GetCurrentProcessId());
}

bool isRunning(long process)
{
    const Handle handle(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process)));
    if (!handle)
        return ::GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    return ::WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT;
}

} // namespace ExamData::Detail

namespace ExamData {

Handle::Handle()
    : m_native(INVALID_HANDLE_VALUE)
{
}

Handle::Handle(NativeHandle native)
    : m_native(native == nullptr ? INVALID_HANDLE_VALUE : native)
{
}

Handle::Handle(Handle &&other) noexcept
    : m_native(std::exchange(other.m_native, INVALID_HANDLE_VALUE))
{
}

Handle &Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        close();
        m_native = std::exchange(other.m_native, INVALID_HANDLE_VALUE);
    }
    return *this;
}

Handle::~Handle()
{
    if (m_native != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_native);
}

Handle::operator bool() const
{
    return m_native != INVALID_HANDLE_VALUE;
}

bool Handle::close()
{
    const HANDLE native = std::exchange(m_native, INVALID_HANDLE_VALUE);
    if (native == INVALID_HANDLE_VALUE || ::CloseHandle(native) != 0)
        return true;
    errno = Detail::errnoOf(::GetLastError());
    return false;
}

} // namespace ExamData

namespace ExamData::NamedFile {

Target targetAt(const std::string &path)
{
    const DWORD attributes = ::GetFileAttributesW(Detail::systemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return Target::Absent;
        throw FileSystemError(path, "write", Detail::errnoOf(error));
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Target::SymbolicLink;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return Target::NotRegularFile;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Target::ReadOnly;
    return Target::Writable;
}

bool writeStandardOutput(std::string_view bytes)
{
    // In text mode every "\r\n" of a CSV file would become "\r\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

} // namespace ExamData::NamedFile
