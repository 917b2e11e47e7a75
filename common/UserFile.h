#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file the user names for an export or an import could not be written or read; what() is one
// line for the user that names the file and the system's reason.
class UserFileError : public std::runtime_error {
public:
    explicit UserFileError(const QString &reason);
};

// Writes `bytes` to standard output when `path` is "-". Otherwise makes the file at `path` hold
// exactly `bytes`: they go to a new temporary file beside it (created exclusively, so never
// through a link), are flushed to disk and renamed over `path`; on a failure the temporary file
// is removed and `path` is as it was. Throws UserFileError naming the file and the reason.
void WriteOutputFile(const QString &path, const QByteArray &bytes);

// The whole file. Throws UserFileError naming the file and the reason.
QByteArray ReadInputFile(const QString &path);
