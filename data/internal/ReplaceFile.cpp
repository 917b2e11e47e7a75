#include "ReplaceFile.h"

#include "File.h"
#include "LockWait.h"
#include "Permissions.h"
#include "TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ExamData::Detail {

namespace {

void writeNewFile(const std::string &path, std::span<const std::string_view> pieces,
                  const std::string &target, const std::string &folder)
{
    removeIfPresent(path);
    File file = File::open(path, OpenMode::CreateNew);
    Permissions::takeOver(file, target, folder);
    std::uint64_t offset = 0;
    for (const std::string_view piece : pieces) {
        file.writeAt(offset, piece);
        offset += piece.size();
    }
    file.flush();
    file.close();
}

void removeQuietly(const std::string &path)
{
    try {
        removeIfPresent(path);
    } catch (...) {
        // The first failure is the one to report; a leftover is removed by the next attempt.
    }
}

void renameQuietly(const std::string &from, const std::string &to)
{
    try {
        rename(from, to);
    } catch (...) {
        // The failure that made this necessary is the one to report.
    }
}

// The paths of the files that replacements moved aside from `target`.
std::vector<std::string> movedAside(const std::string &folder, const std::string &target)
{
    std::vector<std::string> paths;
    for (const std::string &name :
         namesStartingWith(folder, asidePrefix(target.substr(target.rfind('/') + 1))))
        paths.push_back(joinPath(folder, name.c_str()));
    return paths;
}

// A file moved aside that can still be opened, beside a file at its target's name, is a copy
// that a replacement cut off before it could remove it (or one about to be removed): it holds
// records as they were, deleted ones among them. While the name is free, it may be the one
// that restoreMovedAside needs.
void removeLeftoversAside(const std::string &folder, const std::string &target)
{
    for (const std::string &aside : movedAside(folder, target)) {
        if (isOpenable(aside) && isPresent(target))
            removeQuietly(aside);
    }
}

// The CIFS client cannot rename a file over one that this machine holds open (the lock's own
// descriptor, a reader's): the server refuses, and the client then deletes the file that was to
// be replaced, so the replacement fails and the data are gone. There the old file first moves
// aside, under a name of this replacement's own, so that the rename meets no file; a program
// waiting for its lock finds it no longer at the path and opens the new one.
void renameOver(const std::string &folder, const std::string &from, const std::string &to)
{
    const std::string aside = asideName(to);
    if (!isOnSmbShare(folder) || !renameIfPresent(to, aside)) {
        rename(from, to);
        return;
    }
    try {
        rename(from, to);
    } catch (...) {
        renameQuietly(aside, to);
        throw;
    }
    removeQuietly(aside);
    removeLeftoversAside(folder, to);
}

} // namespace

void removeFile(const std::string &folder, const std::string &path)
{
    // On an SMB share a removed file that another machine holds open keeps its name until that
    // machine closes it, and a program there would go on writing to it; moved aside first, the
    // name is free at once.
    const std::string aside = asideName(path);
    if (isOnSmbShare(folder) && renameIfPresent(path, aside)) {
        removeQuietly(aside);
        removeLeftoversAside(folder, path);
    } else {
        remove(path);
    }
}

namespace {

// Waits while `target` is missing and `replacing()` says that a replacement is under way; see
// waitWhileMovedAside.
template <typename Replacing>
void waitWhileReplacing(const std::string &folder, const std::string &target, Replacing replacing)
{
    if (!mayLeaveNameFree(folder))
        return;
    using Clock = std::chrono::steady_clock;
    const LockWait &wait = currentLockWait();
    const Clock::time_point deadline = lockWaitDeadline();
    while (!isPresent(target) && replacing()) {
        if (Clock::now() >= deadline) {
            restoreMovedAside(folder, target);
            return;
        }
        if (wait.whileWaiting)
            wait.whileWaiting();
        std::this_thread::sleep_for(std::min<Clock::duration>(wait.interval, std::chrono::milliseconds(5)));
    }
}

// Opens `target` to read it once no replacement leaves its name free; see openToRead.
template <typename Replacing>
std::optional<File> openWhenNotReplacing(const std::string &folder, const std::string &target,
                                         Replacing replacing)
{
    const std::chrono::steady_clock::time_point deadline = lockWaitDeadline();
    for (;;) {
        waitWhileReplacing(folder, target, replacing);
        std::optional<File> file = File::openIfPresent(target, OpenMode::Read);
        if (file || !mayLeaveNameFree(folder) || std::chrono::steady_clock::now() >= deadline)
            return file;
        // The open may have met the name free in the middle of a replacement that has ended
        // since: its new file has the name now.
        if (!replacing())
            return File::openIfPresent(target, OpenMode::Read);
    }
}

} // namespace

void waitWhileMovedAside(const std::string &folder, const std::string &target, const std::string &temporary)
{
    waitWhileReplacing(folder, target, [&] { return isPresent(temporary); });
}

void waitWhileMovedAside(const std::string &folder, const std::string &target)
{
    waitWhileReplacing(folder, target, [&] { return !movedAside(folder, target).empty(); });
}

std::optional<File> openToRead(const std::string &folder, const std::string &target,
                               const std::string &temporary)
{
    return openWhenNotReplacing(folder, target, [&] { return isPresent(temporary); });
}

std::optional<File> openToRead(const std::string &folder, const std::string &target)
{
    return openWhenNotReplacing(folder, target, [&] { return !movedAside(folder, target).empty(); });
}

bool restoreMovedAside(const std::string &folder, const std::string &target)
{
    std::optional<std::string> newest;
    std::int64_t newestModified = 0;
    for (const std::string &aside : movedAside(folder, target)) {
        const std::optional<EntryStatus> status = statusAt(aside);
        if (!status || !isOpenable(aside) || (newest && status->modifiedNanoseconds < newestModified))
            continue;
        newest = aside;
        newestModified = status->modifiedNanoseconds;
    }
    return newest && renameIfAbsent(*newest, target);
}

void replaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                 std::span<const std::string_view> pieces)
{
    try {
        writeNewFile(temporary, pieces, target, folder);
        renameOver(folder, temporary, target);
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
    flushFolder(folder);
}

void replaceFileShared(const std::string &folder, const std::string &target, const std::string &prefix,
                       std::span<const std::string_view> pieces)
{
    static std::mutex turns;
    const std::lock_guard<std::mutex> turn(turns);
    TemporaryFile::removeStale(folder, prefix);
    replaceFile(folder, target, joinPath(folder, TemporaryFile::nameFor(prefix, currentProcessId()).c_str()),
                pieces);
}

} // namespace ExamData::Detail
