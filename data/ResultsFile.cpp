#include "ResultsFile.h"

#include "Bytes.h"
#include "DataFileError.h"
#include "File.h"
#include "LockWait.h"
#include "Permissions.h"
#include "ReplaceFile.h"
#include "ResultsFormat.h"

#include <cerrno>
#include <chrono>

namespace ExamData::ResultsFile {

namespace {

using Detail::File;

// The record count at offset 0.
constexpr std::size_t CountSize = 2;

// On a shared folder the lock is taken by the file server, which refuses it for a file that
// another machine has removed or replaced since the open: that file is no longer the one to use.
bool lockUnlessGone(File &file)
{
    try {
        file.lock();
        return true;
    } catch (const FileSystemError &error) {
        if (Detail::isGoneError(error.error()))
            return false;
        throw;
    }
}

// Opens and locks teststaken.dat. A removal replaces the file by a rename (or deletes it), so
// the file locked may no longer be the one at the path: then it is opened again, once the
// replacement is through (see waitWhileMovedAside). std::nullopt when the file does not exist
// and `mode` does not create it.
// An open that still meets a file replaced meanwhile after its quick tries (a busy CIFS client
// can go on naming the replaced file for a while) is tried again, as long as a lock is waited for.
std::optional<File> openUnlessReplaced(const std::string &path, Detail::OpenMode mode)
{
    const auto deadline = Detail::lockWaitDeadline();
    for (;;) {
        try {
            return mode == Detail::OpenMode::ReadWriteCreate ? std::optional<File>(File::open(path, mode))
                                                             : File::openIfPresent(path, mode);
        } catch (const FileSystemError &error) {
            if (!Detail::isStaleError(error.error()) || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
    }
}

std::optional<File> openLocked(const DataFolderPath &folder, const std::string &path, Detail::OpenMode mode)
{
    const std::string temporary = folder.filePath(TemporaryFileName);
    for (;;) {
        Detail::waitWhileMovedAside(folder.native(), path, temporary);
        std::optional<File> file = openUnlessReplaced(path, mode);
        if (!file)
            return std::nullopt;
        if (lockUnlessGone(*file) && file->isAtPath())
            return file;
        file->close();
    }
}

// On a shared folder a removal may leave the name free for a moment before its new file takes it
// (see replaceFile and mayLeaveNameFree), and a file created in that moment would be replaced,
// with the record appended to it. There a new file is kept only when no removal's new file waits
// beside it; one that turns out empty beside such a file is given up unwritten, and the
// replacement takes the name.
std::optional<File> openForAppend(const DataFolderPath &folder, const std::string &path)
{
    if (!Detail::mayLeaveNameFree(folder.native()))
        return openLocked(folder, path, Detail::OpenMode::ReadWriteCreate);
    const std::string temporary = folder.filePath(TemporaryFileName);
    const auto deadline = Detail::lockWaitDeadline();
    for (;;) {
        std::optional<File> file = openLocked(folder, path, Detail::OpenMode::ReadWriteCreate);
        // Once no removal's new file waits, a new file still at the path stays there: a removal that
        // starts now has to take its lock first.
        if (file->size() > 0 || std::chrono::steady_clock::now() >= deadline
            || (!Detail::isPresent(temporary) && file->isAtPath()))
            return file;
        file->close();
    }
}

// Reads the open file in blocks, as a walk over its records needs them.
Detail::ReadBytes readingFrom(File &file)
{
    return [&file](std::uint64_t offset, char *into, std::size_t count) {
        return file.readAt(offset, into, count);
    };
}

// Where the records found by a walk end.
std::uint64_t endOfRecords(const Detail::ResultsLayout &layout)
{
    return layout.end;
}

std::uint64_t endOfRecords(const TestRecordList &records)
{
    return records.fileBytes().size();
}

// Pages of a shared folder's file that this machine read while another machine was appending
// can stay on and still hold the count from before the append: the count then stands behind a
// record that follows it, and that record would be lost to the reader, or to the file when the
// reader holds the lock to write. Bytes behind the last complete record are otherwise what an
// append still going on (for a reader without the lock) or an interrupted one left, and walking
// the file again without those pages tells them apart. Once a walk is done, no page it waited
// for is still arriving, so one more walk is enough. `size` is the file's size from its server.
template <typename Walk> auto walkAsStored(File &file, std::uint64_t size, Walk walk)
{
    auto found = walk();
    if (size > 0 && endOfRecords(found) < size) {
        file.forgetCachedPages();
        found = walk();
    }
    return found;
}

TestRecordList loadStored(File &file, const std::string &path)
{
    const std::uint64_t size = file.size();
    return walkAsStored(file, size, [&] { return Detail::loadResults(readingFrom(file), size, path); });
}

// Appends to the file that `file` has opened and locked.
void appendTo(File &file, const DataFolderPath &folder, const std::string &path,
              const std::string &recordBytes)
{
    const std::uint64_t size = file.size();
    if (file.created())
        Detail::Permissions::grantFolderBits(file, folder.native());
    const Detail::ResultsLayout layout =
        walkAsStored(file, size, [&] { return Detail::scanResults(readingFrom(file), path); });
    if (layout.count >= static_cast<std::size_t>(MaxTestRecordCount))
        throw ResultsFileFullError(path);

    // The record goes right behind the last complete one, over whatever an interrupted append
    // left there, and is on disk before the count that makes it part of the file.
    file.writeAt(layout.end, recordBytes);
    if (size > layout.end + recordBytes.size())
        file.truncate(layout.end + recordBytes.size());
    file.flush();
    file.writeAt(0, Detail::encodeCount(static_cast<std::int16_t>(layout.count + 1)));
    file.flush();
    if (file.created())
        Detail::flushFolder(folder.native());
    file.close();
}

void requireFolder(const DataFolderPath &folder, const FolderIdentity &bankFolder)
{
    if (identityOfFolder(folder) != bankFolder)
        throw FolderChangedError(folder);
}

// Whether the file opened at `path` lies in the folder of the exam's bank: the folder at the path
// is still that one, and the file, which is still at its path, is on its device.
bool isInBankFolder(const File &file, const DataFolderPath &folder, const FolderIdentity &bankFolder)
{
    return identityOfFolder(folder) == bankFolder && file.device() == bankFolder.device && file.isAtPath();
}

} // namespace

void appendTestRecord(const DataFolderPath &folder, const TestRecord &record)
{
    const std::string path = folder.resultsFile();
    const std::string recordBytes = Detail::encodeTestRecord(record, path);
    std::optional<File> file = openForAppend(folder, path);
    appendTo(*file, folder, path, recordBytes);
}

void appendTestRecord(const DataFolderPath &folder, const TestRecord &record,
                      const FolderIdentity &bankFolder)
{
    const std::string path = folder.resultsFile();
    const std::string recordBytes = Detail::encodeTestRecord(record, path);
    requireFolder(folder, bankFolder);
    std::optional<File> file = openForAppend(folder, path);
    // The folder may have been replaced between the look and the open: a file found there may be
    // one that the share's mount hid, and a file made there would be hidden by its return.
    if (!isInBankFolder(*file, folder, bankFolder)) {
        if (file->created() && file->size() == 0 && file->isAtPath())
            Detail::removeIfPresent(path);
        throw FolderChangedError(folder);
    }
    appendTo(*file, folder, path, recordBytes);
}

void checkMayAppend(const DataFolderPath &folder)
{
    const std::string path = folder.resultsFile();
    if (std::optional<File> file = File::openIfPresent(path, Detail::OpenMode::ReadWrite)) {
        const std::string count = file->readStart(CountSize);
        file->close();
        if (count.size() == CountSize && Detail::loadInt16(count.data()) >= MaxTestRecordCount)
            throw ResultsFileFullError(path);
        return;
    }
    Detail::Permissions::checkMayCreateIn(folder.native());
}

std::optional<TestRecordList> loadTestRecords(const DataFolderPath &folder)
{
    const std::string path = folder.resultsFile();
    std::optional<File> file = Detail::openToRead(folder.native(), path, folder.filePath(TemporaryFileName));
    if (!file)
        return std::nullopt;
    TestRecordList records = loadStored(*file, path);
    file->close();
    return records;
}

RemoveResult removeTestRecord(const DataFolderPath &folder, int position, const TestRecord &expected)
{
    const std::string path = folder.resultsFile();
    const std::string temporary = folder.filePath(TemporaryFileName);

    std::optional<File> file = openLocked(folder, path, Detail::OpenMode::ReadWrite);
    if (!file)
        return {RemoveOutcome::FileAbsent, {}};
    TestRecordList records = loadStored(*file, path);

    const bool present = position >= 0 && position < records.count();
    if (!present || records.at(position) != expected) {
        file->close();
        return {RemoveOutcome::RecordMoved, std::move(records)};
    }

    records.remove(position);
    if (records.empty()) {
        // The last record goes with its file; a leftover temporary file goes too.
        Detail::removeIfPresent(temporary);
        Detail::removeFile(folder.native(), path);
        Detail::flushFolder(folder.native());
    } else {
        // Still holding the lock, so an append waiting for it finds the file replaced and retries.
        Detail::replaceFile(folder.native(), path, temporary, records.fileBytes());
    }
    file->close();
    return {RemoveOutcome::Removed, std::move(records)};
}

} // namespace ExamData::ResultsFile
