#pragma once

#include "DataFolderPath.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

// A file the user names for an export or an import could not be written or read, or may not be;
// what() is one line for the user that names the file and the reason.
class UserFileError : public std::runtime_error {
public:
    explicit UserFileError(const QString &reason);
};

// Writes `bytes` to standard output when `path` is "-". Otherwise makes the file at `path` hold
// exactly `bytes`: they go to a new temporary file beside it (created exclusively, so never
// through a link), are flushed to disk and renamed over `path`; on a failure the temporary file
// is removed and `path` is as it was. A file that is replaced keeps its permission bits.
// Refused before anything is written: a `path` that is a symbolic link or not a regular file, a
// file that this user may not write or that nobody may (read-only, as mode 0444),
// and the suite's own files in `dataFolder` (the data files, their temporary files) or the
// data-folder setting beside the programs, also when reached through linked folders.
// Throws UserFileError naming the file and the reason.
void writeOutputFile(const QString &path, const QByteArray &bytes,
                     const ExamData::DataFolderPath &dataFolder);

// What a library that opens files by their names writes: the file `name`, and any temporary
// files of its own in `folder`. Throws to fail.
using LibraryWrite = std::function<void(const QString &name, const QString &folder)>;

// As writeOutputFile, with the bytes that `write` puts into a file of its own: the temporary
// file beside `path`, named and removed as writeOutputFile's, whose name `write` is given (on
// Linux one that reaches that file whatever is put at its name meanwhile), with the folder of
// `path` for the library's own temporary files. For "-" both are in the temporary folder, and
// on Linux without a name, so that nothing outlives the process.
void writeOutputFileBy(const QString &path, const ExamData::DataFolderPath &dataFolder,
                       const LibraryWrite &write);

// The whole file, which must be a regular file (a pipe or a device is refused rather than waited
// for). Throws UserFileError naming the file and the reason.
QByteArray readInputFile(const QString &path);

// The line that tells the user where a file was written: "Written to <full path>."
QString writtenText(const QString &path);
