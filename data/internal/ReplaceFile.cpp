#include "ReplaceFile.h"

#include "File.h"
#include "Permissions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace ExamData::Detail {

namespace {

void WriteNewFile(const std::string &path, std::span<const std::string_view> pieces, const std::string &target,
                  const std::string &folder)
{
    RemoveIfPresent(path);
    File file = File::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    Permissions::TakeOver(file.Descriptor(), target, folder);
    std::uint64_t offset = 0;
    for (const std::string_view piece : pieces) {
        file.WriteAt(offset, piece);
        offset += piece.size();
    }
    file.Flush();
    file.Close();
}

void RemoveQuietly(const std::string &path)
{
    try {
        RemoveIfPresent(path);
    } catch (...) {
        // The first failure is the one to report; a leftover is removed by the next attempt.
    }
}

// The host's name as it goes into a file name: characters other than letters, digits, '-', '_'
// and '.' become '_'.
std::string HostName()
{
    constexpr std::size_t MaxLength = 64;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown-host";
    std::string host(name, std::min(std::char_traits<char>::length(name), MaxLength));
    std::replace_if(
        host.begin(), host.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_' && c != '.'; },
        '_');
    return host;
}

std::optional<pid_t> ProcessId(std::string_view digits)
{
    pid_t process = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
    if (error != std::errc() || end != digits.data() + digits.size() || process <= 0)
        return std::nullopt;
    return process;
}

bool IsRunning(pid_t process)
{
    return ::kill(process, 0) == 0 || errno != ESRCH;
}

// The temporary files in the folder of processes of this host that no longer run. This
// process's own name is not among them: ReplaceFile removes that one itself.
std::vector<std::string> StaleTemporaries(const std::string &folder, const std::string &prefix)
{
    const std::string ours = prefix + '.' + HostName() + '.';
    std::vector<std::string> stale = NamesStartingWith(folder, ours);
    std::erase_if(stale, [&ours](const std::string &name) {
        const std::optional<pid_t> process = ProcessId(std::string_view(name).substr(ours.size()));
        return !process || *process == ::getpid() || IsRunning(*process);
    });
    return stale;
}

} // namespace

void ReplaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                 std::span<const std::string_view> pieces)
{
    try {
        WriteNewFile(temporary, pieces, target, folder);
        Rename(temporary, target);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
    FlushFolder(folder);
}

std::string OwnTemporaryName(const std::string &prefix, long process)
{
    return prefix + '.' + HostName() + '.' + std::to_string(process);
}

void ReplaceFileShared(const std::string &folder, const std::string &target, const std::string &prefix,
                       std::span<const std::string_view> pieces)
{
    static std::mutex turns;
    const std::lock_guard<std::mutex> turn(turns);
    for (const std::string &name : StaleTemporaries(folder, prefix))
        RemoveQuietly(JoinPath(folder, name.c_str()));
    ReplaceFile(folder, target, JoinPath(folder, OwnTemporaryName(prefix, ::getpid()).c_str()), pieces);
}

} // namespace ExamData::Detail
