#pragma once

#include "DataFolderPath.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ExamData {

// Every failure of the data-files library is one of these; what() is a sentence for the user
// that names the file.
class DataFileError : public std::runtime_error {
public:
    DataFileError(std::string path, const std::string &message);
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// A file-system call failed; carries the system's errno.
class FileSystemError : public DataFileError {
public:
    FileSystemError(std::string path, const std::string &operation, int error);
    int error() const { return m_error; }

private:
    int m_error;
};

// The file does not follow its format; offset() is the byte where it stops making sense.
class DamagedFileError : public DataFileError {
public:
    DamagedFileError(std::string path, std::uint64_t offset, const std::string &problem);
    std::uint64_t offset() const { return m_offset; }

private:
    std::uint64_t m_offset;
};

// Something other than a regular file of one name stands at a data file's name. The library
// neither follows a symbolic link there nor reads or writes a pipe, device, socket or folder, nor
// a file that has other names too (a hard link may lend it another user's file): every operation
// that opens a data file refuses it with this error and leaves the entry alone.
class NotRegularFileError : public DataFileError {
public:
    enum class Kind { SymbolicLink, HardLink, Pipe, Device, Socket, Folder, Other };
    NotRegularFileError(std::string path, Kind kind);
    Kind found() const { return m_kind; }

private:
    Kind m_kind;
};

// The data folder's path no longer leads to the folder that the exam's question bank was read
// from, so a new results file there would be lost from sight.
class FolderChangedError : public DataFileError {
public:
    explicit FolderChangedError(const DataFolderPath &folder);
};

// Another program holds the file's lock, or holds the file in a way that bars this use (its bytes
// locked by another machine, an open that shares nothing), and did not let go within the wait of
// setLockWait. Thrown before anything is changed, by the loads of both files too.
class FileInUseError : public DataFileError {
public:
    explicit FileInUseError(std::string path);
};

// Memory ran out while a data file was worked on. The library lets std::bad_alloc through; the
// windows report it with this error's sentence.
class OutOfMemoryError : public DataFileError {
public:
    OutOfMemoryError(const DataFolderPath &folder, const char *fileName);
};

// The results file already holds the largest number of records.
class ResultsFileFullError : public DataFileError {
public:
    explicit ResultsFileFullError(std::string path);
};

// A bank or one of its texts is too large for the question bank format.
class QuestionBankTooLargeError : public DataFileError {
public:
    QuestionBankTooLargeError(std::string path, const std::string &problem);
};

} // namespace ExamData
