#include "ResultsFile.h"

#include "Bytes.h"
#include "DataFileError.h"
#include "File.h"
#include "Permissions.h"
#include "ReplaceFile.h"
#include "ResultsFormat.h"

#include <cerrno>
#include <fcntl.h>

namespace ExamData::ResultsFile {

namespace {

using Detail::File;

// On a shared folder the lock is taken by the file server, which refuses it for a file that
// another machine has removed or replaced since the open: that file is no longer the one to use.
bool LockUnlessGone(File &file)
{
    try {
        file.Lock();
        return true;
    } catch (const FileSystemError &error) {
        if (error.Error() == ENOENT || error.Error() == ESTALE)
            return false;
        throw;
    }
}

// Opens and locks teststaken.dat. A removal replaces the file by a rename (or deletes it), so
// the file locked may no longer be the one at the path: then it is opened again.
// std::nullopt when the file does not exist and `flags` does not create it.
std::optional<File> OpenLocked(const std::string &path, int flags)
{
    for (;;) {
        std::optional<File> file =
            (flags & O_CREAT) != 0 ? std::optional<File>(File::Open(path, flags)) : File::OpenIfPresent(path, flags);
        if (!file)
            return std::nullopt;
        if (LockUnlessGone(*file) && file->IsAtPath())
            return file;
        file->Close();
    }
}

// Reads the open file in blocks, as a walk over its records needs them.
Detail::ReadBytes ReadingFrom(File &file)
{
    return [&file](std::uint64_t offset, char *into, std::size_t count) { return file.ReadAt(offset, into, count); };
}

// Pages of a shared folder's file that this machine read while another machine was appending
// can stay on and still hold the count from before the append: the count then stands behind a
// record that follows it, and that record would be lost to the reader, or to the file when the
// reader holds the lock to write. Bytes behind the last complete record are otherwise what an
// append still going on (for a reader without the lock) or an interrupted one left, and walking
// the file again without those pages tells them apart. Once a walk is done, no page it waited
// for is still arriving, so one more walk is enough. `size` is the file's size from its server.
std::uint64_t End(const Detail::ResultsLayout &layout)
{
    return layout.End;
}

std::uint64_t End(const TestRecordList &records)
{
    return records.EncodedSize();
}

template <typename Walk>
auto WalkAsStored(File &file, std::uint64_t size, Walk walk)
{
    auto found = walk();
    if (size > 0 && End(found) < size) {
        file.ForgetCachedPages();
        found = walk();
    }
    return found;
}

} // namespace

void AppendTestRecord(const std::string &folder, const TestRecord &record)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string recordBytes = Detail::EncodeTestRecord(record, path);

    std::optional<File> file = OpenLocked(path, O_RDWR | O_CREAT);
    const std::uint64_t size = file->Size();
    if (size == 0)
        Detail::Permissions::GrantFolderBits(file->Descriptor(), path, folder);
    const Detail::ResultsLayout layout =
        WalkAsStored(*file, size, [&] { return Detail::ScanResults(ReadingFrom(*file), path); });
    if (layout.Count >= static_cast<std::size_t>(MaxTestRecordCount))
        throw ResultsFileFullError(path);

    // The record goes right behind the last complete one, over whatever an interrupted append
    // left there, and is on disk before the count that makes it part of the file.
    file->WriteAt(layout.End, recordBytes);
    if (size > layout.End + recordBytes.size())
        file->Truncate(layout.End + recordBytes.size());
    file->Flush();
    file->WriteAt(0, Detail::EncodeCount(static_cast<std::int16_t>(layout.Count + 1)));
    file->Flush();
    if (size == 0)
        Detail::FlushFolder(folder);
    file->Close();
}

void CheckMayAppend(const std::string &folder)
{
    Detail::Permissions::CheckMayWrite(Detail::JoinPath(folder, FileName), folder);
}

std::optional<TestRecordList> LoadTestRecords(const std::string &folder)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    std::optional<File> file = File::OpenIfPresent(path, O_RDONLY);
    if (!file)
        return std::nullopt;
    TestRecordList records =
        WalkAsStored(*file, file->Size(), [&] { return Detail::LoadResults(ReadingFrom(*file), path); });
    file->Close();
    return records;
}

RemoveResult RemoveTestRecord(const std::string &folder, int position, const TestRecord &expected)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string temporary = Detail::JoinPath(folder, TemporaryFileName);

    std::optional<File> file = OpenLocked(path, O_RDWR);
    if (!file)
        return {RemoveOutcome::FileAbsent, {}};
    TestRecordList records =
        WalkAsStored(*file, file->Size(), [&] { return Detail::LoadResults(ReadingFrom(*file), path); });

    const bool present = position >= 0 && position < records.Count();
    if (!present || records.At(position) != expected) {
        file->Close();
        return {RemoveOutcome::RecordMoved, std::move(records)};
    }

    records.Remove(position);
    if (records.Empty()) {
        // The last record goes with its file; a leftover temporary file goes too.
        Detail::RemoveIfPresent(temporary);
        Detail::Remove(path);
        Detail::FlushFolder(folder);
    } else {
        // Still holding the lock, so an append waiting for it finds the file replaced and retries.
        Detail::ReplaceFile(folder, path, temporary, records.Encode());
    }
    file->Close();
    return {RemoveOutcome::Removed, std::move(records)};
}

} // namespace ExamData::ResultsFile
