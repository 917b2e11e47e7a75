#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ExamData {

// Every failure of the data-files library is one of these; what() is a sentence for the user
// that names the file.
class DataFileError : public std::runtime_error {
public:
    DataFileError(std::string path, const std::string &message);
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// A file-system call failed; carries the system's errno.
class FileSystemError : public DataFileError {
public:
    FileSystemError(std::string path, const std::string &operation, int error);
    int Error() const { return error_; }

private:
    int error_;
};

// The file does not follow its format; Offset() is the byte where it stops making sense.
class DamagedFileError : public DataFileError {
public:
    DamagedFileError(std::string path, std::uint64_t offset, const std::string &problem);
    std::uint64_t Offset() const { return offset_; }

private:
    std::uint64_t offset_;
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
