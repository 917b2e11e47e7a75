#pragma once

#include "DataFolderPath.h"
#include "FileStamp.h"
#include "TestRecord.h"
#include "TestRecordList.h"

#include <cstdint>
#include <optional>
#include <string>

// teststaken.dat: the recorded exams, with teststaken.dat2 as the temporary file of a removal.
// Each operation opens what it needs, does its work and closes it again.
// `folder` is the data folder; the file names are fixed.
namespace ExamData::ResultsFile {

inline constexpr const char *FileName = "teststaken.dat";
inline constexpr const char *TemporaryFileName = "teststaken.dat2";

// Appends one record, creating the file when it is absent. The record's bytes are written and
// flushed before the new count, under an exclusive lock, so an interrupted append loses nothing.
// Throws ResultsFileFullError, DamagedFileError or FileSystemError; nothing is written then.
void appendTestRecord(const DataFolderPath &folder, const TestRecord &record);

// As above for the result of an exam on the bank read from `bankFolder`: the record goes only into
// a file in that very folder, whether the file is there already or is made now. When `folder`
// leads elsewhere at the append (a share that is gone leaves its empty mount point, which may
// hold an old file that the share's mount hid), FolderChangedError is thrown and nothing is
// written, so no result lands where the share's return would hide it.
void appendTestRecord(const DataFolderPath &folder, const TestRecord &record,
                      const FolderIdentity &bankFolder);

// Throws what an append would throw at its open, before anything is written: DataFileError
// when teststaken.dat is no regular file of one name (NotRegularFileError) or cannot be read and
// written, ResultsFileFullError when its count says it holds as many records as it can, and
// FileSystemError naming the folder when, while the file is absent, the folder takes no new file.
// What only an append itself meets (a full disk, a damaged file) is not foreseen.
void checkMayAppend(const DataFolderPath &folder);

// All records in file order (totalTime in milliseconds), or std::nullopt when the file is absent.
// The file is read in blocks up to the end of its last record, never further.
// Throws DamagedFileError or FileSystemError.
std::optional<TestRecordList> loadTestRecords(const DataFolderPath &folder);

enum class RemoveOutcome {
    FileAbsent,  // teststaken.dat does not exist; nothing was done
    Removed,     // the record was removed; records holds those that remain
    RecordMoved, // the record at that position is not the expected one; nothing was removed and
                 // records holds the file's records as they are now
};

struct RemoveResult {
    RemoveOutcome outcome = RemoveOutcome::FileAbsent;
    TestRecordList records;
};

// Removes the record at `position` (0-based, in file order) provided it still equals `expected`,
// the record as the caller loaded it. The rest is rewritten through teststaken.dat2, flushed and
// renamed over teststaken.dat; removing the only record deletes both files.
// Throws DamagedFileError or FileSystemError; the file is unchanged then.
RemoveResult removeTestRecord(const DataFolderPath &folder, int position, const TestRecord &expected);

} // namespace ExamData::ResultsFile
