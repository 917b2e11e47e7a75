#include "TemporaryFile.h"

#include "File.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

namespace ExamData::TemporaryFile {

namespace {

// The host's name as it goes into a file name: characters other than letters, digits, '-', '_'
// and '.' become '_'.
std::string hostName()
{
    constexpr std::size_t maxLength = 64;
    std::string host = Detail::systemHostName();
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
    std::vector<std::string> stale = Detail::namesStartingWith(folder, ours);
    std::erase_if(stale, [&ours](const std::string &name) {
        const std::optional<long> process = processId(std::string_view(name).substr(ours.size()));
        return !process || *process == Detail::currentProcessId() || Detail::isRunning(*process);
    });
    return stale;
}

} // namespace

std::string nameFor(const std::string &prefix, long process)
{
    return prefix + '.' + hostName() + '.' + std::to_string(process);
}

void removeStale(const std::string &folder, const std::string &prefix)
{
    for (const std::string &name : staleTemporaries(folder, prefix)) {
        try {
            Detail::removeIfPresent(Detail::joinPath(folder, name.c_str()));
        } catch (const std::exception &) {
            // Left for a later attempt; the replacement itself does not depend on it.
        }
    }
}

} // namespace ExamData::TemporaryFile
