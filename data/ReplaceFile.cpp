/*
 * Swaps in new contents by writing them under a temporary name and renaming that over the target;
 * a failure up to the rename ends in one handler, which cleans up and rethrows.
 */
#include "ReplaceFile.h"

#include "File.h"
#include "Permissions.h"

#include <fcntl.h>

namespace ExamData::Detail {

namespace {

void WriteNewFile(const std::string &path, std::string_view bytes, const std::string &target,
                  const std::string &folder)
{
    // O_EXCL below refuses a name that already exists, so a leftover has to go first.
    RemoveIfPresent(path);
    File file = File::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    Permissions::TakeOver(file.Descriptor(), target, folder);
    file.WriteAt(0, bytes);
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

} // namespace

void ReplaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                 std::string_view bytes)
{
    try {
        WriteNewFile(temporary, bytes, target, folder);
        Rename(temporary, target);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
    // Outside the try: the target already has its new contents, so a failure here reaches the
    // caller with nothing undone.
    FlushFolder(folder);
}

} // namespace ExamData::Detail
