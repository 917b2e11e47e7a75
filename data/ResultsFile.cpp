#include "ResultsFile.h"

#include "Bytes.h"
#include "DataFileError.h"
#include "File.h"
#include "ReplaceFile.h"
#include "ResultsFormat.h"

#include <fcntl.h>

namespace ExamData::ResultsFile {

namespace {

using Detail::File;
using Detail::StoredRecord;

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
        file->Lock();
        if (file->IsAtPath())
            return file;
        file->Close();
    }
}

std::vector<TestRecord> RecordsOf(std::vector<StoredRecord> stored)
{
    std::vector<TestRecord> records;
    records.reserve(stored.size());
    for (StoredRecord &record : stored)
        records.push_back(std::move(record.Record));
    return records;
}

// The count and the kept records, each byte for byte as it was read.
std::string BytesWithout(std::string_view bytes, const std::vector<StoredRecord> &stored, std::size_t removed)
{
    std::string kept = Detail::EncodeCount(static_cast<std::int16_t>(stored.size() - 1));
    kept.reserve(bytes.size());
    for (std::size_t index = 0; index < stored.size(); ++index) {
        if (index != removed)
            kept.append(bytes.substr(stored[index].Begin, stored[index].End - stored[index].Begin));
    }
    return kept;
}

} // namespace

void AppendTestRecord(const std::string &folder, const TestRecord &record)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string recordBytes = Detail::EncodeTestRecord(record, path);

    std::optional<File> file = OpenLocked(path, O_RDWR | O_CREAT);
    const std::string bytes = file->ReadAll();
    const std::vector<StoredRecord> stored = Detail::DecodeResults(bytes, path);
    if (stored.size() >= static_cast<std::size_t>(MaxTestRecordCount))
        throw ResultsFileFullError(path);

    // The record goes right behind the last complete one, over whatever an interrupted append
    // left there, and is on disk before the count that makes it part of the file.
    const std::size_t end = Detail::EndOfRecords(stored);
    file->WriteAt(end, recordBytes);
    if (bytes.size() > end + recordBytes.size())
        file->Truncate(end + recordBytes.size());
    file->Flush();
    file->WriteAt(0, Detail::EncodeCount(static_cast<std::int16_t>(stored.size() + 1)));
    file->Flush();
    if (bytes.empty())
        Detail::FlushFolder(folder);
    file->Close();
}

std::optional<std::vector<TestRecord>> LoadTestRecords(const std::string &folder)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    std::optional<File> file = File::OpenIfPresent(path, O_RDONLY);
    if (!file)
        return std::nullopt;
    const std::string bytes = file->ReadAll();
    file->Close();
    return RecordsOf(Detail::DecodeResults(bytes, path));
}

RemoveResult RemoveTestRecord(const std::string &folder, int position, const TestRecord &expected)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string temporary = Detail::JoinPath(folder, TemporaryFileName);

    std::optional<File> file = OpenLocked(path, O_RDWR);
    if (!file)
        return {RemoveOutcome::FileAbsent, {}};
    const std::string bytes = file->ReadAll();
    std::vector<StoredRecord> stored = Detail::DecodeResults(bytes, path);

    const bool present = position >= 0 && static_cast<std::size_t>(position) < stored.size();
    if (!present || stored[static_cast<std::size_t>(position)].Record != expected) {
        file->Close();
        return {RemoveOutcome::RecordMoved, RecordsOf(std::move(stored))};
    }

    const auto removed = static_cast<std::size_t>(position);
    if (stored.size() == 1) {
        // The last record goes with its file; a leftover temporary file goes too.
        Detail::RemoveIfPresent(temporary);
        Detail::Remove(path);
        Detail::FlushFolder(folder);
    } else {
        // Still holding the lock, so an append waiting for it finds the file replaced and retries.
        Detail::ReplaceFile(folder, path, temporary, BytesWithout(bytes, stored, removed));
    }
    file->Close();

    stored.erase(stored.begin() + position);
    return {RemoveOutcome::Removed, RecordsOf(std::move(stored))};
}

} // namespace ExamData::ResultsFile
