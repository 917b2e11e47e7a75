#include "ReplaceFile.h"

#include "File.h"
#include "LockWait.h"
#include "Permissions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ExamData::Detail {

namespace {

void writeNewFile(const std::string &path, std::span<const std::string_view> pieces,
                  const std::string &target, const std::string &folder)
{
    removeIfPresent(path);
    File file = File::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    Permissions::takeOver(file.descriptor(), target, folder);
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

// The host's name as it goes into a file name: characters other than letters, digits, '-', '_'
// and '.' become '_'.
std::string hostName()
{
    constexpr std::size_t maxLength = 64;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown-host";
    std::string host(name, std::min(std::char_traits<char>::length(name), maxLength));
    std::replace_if(
        host.begin(), host.end(),
        [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_' && c != '.';
        },
        '_');
    return host;
}

std::optional<pid_t> processId(std::string_view digits)
{
    pid_t process = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
    if (error != std::errc() || end != digits.data() + digits.size() || process <= 0)
        return std::nullopt;
    return process;
}

bool isRunning(pid_t process)
{
    return ::kill(process, 0) == 0 || errno != ESRCH;
}

// The temporary files in the folder of processes of this host that no longer run. This
// process's own name is not among them: ReplaceFile removes that one itself.
std::vector<std::string> staleTemporaries(const std::string &folder, const std::string &prefix)
{
    const std::string ours = prefix + '.' + hostName() + '.';
    std::vector<std::string> stale = namesStartingWith(folder, ours);
    std::erase_if(stale, [&ours](const std::string &name) {
        const std::optional<pid_t> process = processId(std::string_view(name).substr(ours.size()));
        return !process || *process == ::getpid() || isRunning(*process);
    });
    return stale;
}

// The name under which a replaced or removed file on an SMB share waits for its removal: one
// of this process's own, since another machine may still hold the last one open.
std::string asideName(const std::string &temporary)
{
    return ownTemporaryName(temporary + ".replaced", ::getpid());
}

void renameQuietly(const std::string &from, const std::string &to)
{
    try {
        rename(from, to);
    } catch (...) {
        // The failure that made this necessary is the one to report.
    }
}

// The CIFS client cannot rename a file over one that this machine holds open (the lock's own
// descriptor, a reader's): the server refuses, and the client then deletes the file that was to
// be replaced, so the replacement fails and the data are gone. There the old file first moves
// aside, under a name of this replacement's own, so that the rename meets no file; a program
// waiting for its lock finds it no longer at the path and opens the new one.
void renameOver(const std::string &folder, const std::string &from, const std::string &to)
{
    const std::string aside = asideName(from);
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
}

} // namespace

void removeFile(const std::string &folder, const std::string &path, const std::string &temporary)
{
    // On an SMB share a removed file that another machine holds open keeps its name until that
    // machine closes it, and a program there would go on writing to it; moved aside first, the
    // name is free at once.
    const std::string aside = asideName(temporary);
    if (isOnSmbShare(folder) && renameIfPresent(path, aside))
        removeQuietly(aside);
    else
        remove(path);
}

void waitWhileMovedAside(const std::string &folder, const std::string &target, const std::string &temporary)
{
    if (!isOnSmbShare(folder))
        return;
    using Clock = std::chrono::steady_clock;
    const LockWait &wait = currentLockWait();
    const Clock::time_point deadline = Clock::now() + wait.limit;
    while (!isPresent(target) && isPresent(temporary) && Clock::now() < deadline) {
        if (wait.whileWaiting)
            wait.whileWaiting();
        std::this_thread::sleep_for(std::min<Clock::duration>(wait.interval, std::chrono::milliseconds(5)));
    }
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

std::string ownTemporaryName(const std::string &prefix, long process)
{
    return prefix + '.' + hostName() + '.' + std::to_string(process);
}

void replaceFileShared(const std::string &folder, const std::string &target, const std::string &prefix,
                       std::span<const std::string_view> pieces)
{
    static std::mutex turns;
    const std::lock_guard<std::mutex> turn(turns);
    for (const std::string &name : staleTemporaries(folder, prefix))
        removeQuietly(joinPath(folder, name.c_str()));
    replaceFile(folder, target, joinPath(folder, ownTemporaryName(prefix, ::getpid()).c_str()), pieces);
}

} // namespace ExamData::Detail
