#include "ReplaceFile.h"

#include "File.h"
#include "Permissions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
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

// The host's name as it goes into a file name: characters other than letters, digits, '-', '_'
// and '.' become '_'.
std::string hostName()
{
    constexpr std::size_t maxLength = 64;
    std::string host = systemHostName();
    if (host.empty())
        return "unknown-host";
    host.resize(std::min(host.size(), maxLength));
    std::replace_if(
        host.begin(), host.end(),
        [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_' && c != '.';
        },
        '_');
    return host;
}

std::optional<long> processId(std::string_view digits)
{
    long process = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
    if (error != std::errc() || end != digits.data() + digits.size() || process <= 0)
        return std::nullopt;
    return process;
}

// The temporary files in the folder of processes of this host that no longer run. This
// process's own name is not among them: ReplaceFile removes that one itself.
std::vector<std::string> staleTemporaries(const std::string &folder, const std::string &prefix)
{
    const std::string ours = prefix + '.' + hostName() + '.';
    std::vector<std::string> stale = namesStartingWith(folder, ours);
    std::erase_if(stale, [&ours](const std::string &name) {
        const std::optional<long> process = processId(std::string_view(name).substr(ours.size()));
        return !process || *process == currentProcessId() || isRunning(*process);
    });
    return stale;
}

} // namespace

void replaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                 std::span<const std::string_view> pieces)
{
    try {
        writeNewFile(temporary, pieces, target, folder);
        rename(temporary, target);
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
    replaceFile(folder, target, joinPath(folder, ownTemporaryName(prefix, currentProcessId()).c_str()),
                pieces);
}

} // namespace ExamData::Detail
