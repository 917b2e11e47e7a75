/*
 * Builds the paths of the data files from the one stored folder path, with both named getters
 * going through filePath so that joining happens in one place.
 */
#include "DataFolderPath.h"

#include "File.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <utility>

namespace ExamData {

DataFolderPath::DataFolderPath(std::string native)
    : m_native(std::move(native))
{
}

std::string DataFolderPath::filePath(const char *name) const
{
    return Detail::joinPath(m_native, name);
}

std::string DataFolderPath::questionBankFile() const
{
    return filePath(QuestionBankFile::FileName);
}

std::string DataFolderPath::resultsFile() const
{
    return filePath(ResultsFile::FileName);
}

} // namespace ExamData
