#include "TemporaryFile.h"

#include "File.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

namespace ExamData::TemporaryFile {

namespace {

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
    const std::string ours = prefix + '.' + Detail::hostNameForFiles() + '.';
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
    return prefix + '.' + Detail::hostNameForFiles() + '.' + std::to_string(process);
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
