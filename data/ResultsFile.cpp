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

// Pages of a shared folder's file that this machine read while another machine was appending
// can stay on and still hold the count from before the append: the count then stands behind a
// record that follows it, and that record would be lost to the reader, or to the file when the
// reader holds the lock to write. Bytes behind the last complete record are otherwise what an
// append still going on (for a reader without the lock) or an interrupted one left, and reading
// again without those pages tells them apart. Once a read is done, no page it waited for is
// still arriving, so one more read is enough.
struct Content {
    std::string Bytes;
    Detail::ResultsLayout Layout;
};

// Everything of teststaken.dat, as the last append or removal left it.
Content ReadResults(File &file, const std::string &path)
{
    Content content{file.ReadAll(), {}};
    content.Layout = Detail::ScanResults(content.Bytes, path);
    if (content.Layout.End < content.Bytes.size()) {
        content.Bytes = file.ReadAllAfresh();
        content.Layout = Detail::ScanResults(content.Bytes, path);
    }
    return content;
}

// Cuts the removed record out of the file's bytes, leaving the others byte for byte as they were
// read, under a count one less. `starts` are where the records start, then where the last ends.
void CutRecord(std::string &bytes, const std::vector<std::size_t> &starts, std::size_t removed)
{
    bytes.resize(starts.back());
    bytes.erase(starts[removed], starts[removed + 1] - starts[removed]);
    Detail::StoreInt16(bytes, 0, static_cast<std::int16_t>(starts.size() - 2));
}

} // namespace

void AppendTestRecord(const std::string &folder, const TestRecord &record)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string recordBytes = Detail::EncodeTestRecord(record, path);

    std::optional<File> file = OpenLocked(path, O_RDWR | O_CREAT);
    const auto [bytes, layout] = ReadResults(*file, path);
    if (bytes.empty())
        Detail::Permissions::GrantFolderBits(file->Descriptor(), path, folder);
    if (layout.Count >= static_cast<std::size_t>(MaxTestRecordCount))
        throw ResultsFileFullError(path);

    // The record goes right behind the last complete one, over whatever an interrupted append
    // left there, and is on disk before the count that makes it part of the file.
    file->WriteAt(layout.End, recordBytes);
    if (bytes.size() > layout.End + recordBytes.size())
        file->Truncate(layout.End + recordBytes.size());
    file->Flush();
    file->WriteAt(0, Detail::EncodeCount(static_cast<std::int16_t>(layout.Count + 1)));
    file->Flush();
    if (bytes.empty())
        Detail::FlushFolder(folder);
    file->Close();
}

void CheckMayAppend(const std::string &folder)
{
    Detail::Permissions::CheckMayWrite(Detail::JoinPath(folder, FileName), folder);
}

std::optional<std::vector<TestRecord>> LoadTestRecords(const std::string &folder)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    std::optional<File> file = File::OpenIfPresent(path, O_RDONLY);
    if (!file)
        return std::nullopt;
    const std::string bytes = ReadResults(*file, path).Bytes;
    file->Close();
    return Detail::DecodeResults(bytes, path);
}

RemoveResult RemoveTestRecord(const std::string &folder, int position, const TestRecord &expected)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string temporary = Detail::JoinPath(folder, TemporaryFileName);

    std::optional<File> file = OpenLocked(path, O_RDWR);
    if (!file)
        return {RemoveOutcome::FileAbsent, {}};
    std::string bytes = ReadResults(*file, path).Bytes;
    std::vector<std::size_t> starts;
    std::vector<TestRecord> records = Detail::DecodeResults(bytes, path, starts);

    const bool present = position >= 0 && static_cast<std::size_t>(position) < records.size();
    if (!present || records[static_cast<std::size_t>(position)] != expected) {
        file->Close();
        return {RemoveOutcome::RecordMoved, std::move(records)};
    }

    const auto removed = static_cast<std::size_t>(position);
    if (records.size() == 1) {
        // The last record goes with its file; a leftover temporary file goes too.
        Detail::RemoveIfPresent(temporary);
        Detail::Remove(path);
        Detail::FlushFolder(folder);
    } else {
        // Still holding the lock, so an append waiting for it finds the file replaced and retries.
        CutRecord(bytes, starts, removed);
        Detail::ReplaceFile(folder, path, temporary, bytes);
    }
    file->Close();

    records.erase(records.begin() + position);
    return {RemoveOutcome::Removed, std::move(records)};
}

} // namespace ExamData::ResultsFile
