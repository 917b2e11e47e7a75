#include "ReplaceFile.h"

#include "File.h"
#include "Permissions.h"
#include "TemporaryFile.h"

#include <cerrno>
#include <mutex>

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
