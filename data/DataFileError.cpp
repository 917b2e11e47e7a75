#include "DataFileError.h"

#include "TestRecord.h"

#include <cstring>
#include <utility>

namespace ExamData {

DataFileError::DataFileError(std::string path, const std::string &message)
    : std::runtime_error(message), path_(std::move(path))
{
}

FileSystemError::FileSystemError(std::string path, const std::string &operation, int error)
    : DataFileError(path, "Cannot " + operation + " " + path + ": " + std::strerror(error)),
      error_(error)
{
}

DamagedFileError::DamagedFileError(std::string path, std::uint64_t offset, const std::string &problem)
    : DataFileError(path, path + " is damaged at byte " + std::to_string(offset) + ": " + problem),
      offset_(offset)
{
}

ResultsFileFullError::ResultsFileFullError(std::string path)
    : DataFileError(path, path + " is full: it already holds " + std::to_string(MaxTestRecordCount)
                              + " results, the most it can hold")
{
}

QuestionBankTooLargeError::QuestionBankTooLargeError(std::string path, const std::string &problem)
    : DataFileError(path, "Cannot save " + path + ": " + problem)
{
}

} // namespace ExamData
