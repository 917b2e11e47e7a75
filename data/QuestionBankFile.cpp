#include "QuestionBankFile.h"

#include "Bytes.h"
#include "DataFileError.h"
#include "File.h"
#include "QuestionBankFormat.h"
#include "ReplaceFile.h"

#include <utility>

namespace ExamData::QuestionBankFile {

namespace {

constexpr std::size_t CountSize = 2;

} // namespace

QuestionBank loadQuestionBank(const std::string &folder)
{
    const std::string path = Detail::joinPath(folder, FileName);
    std::optional<Detail::File> file = Detail::File::openIfPresent(path, Detail::OpenMode::Read);
    if (!file)
        return {};
    const std::uint64_t size = file->size();
    if (size > Detail::MaxQuestionBankFileSize) {
        throw DamagedFileError(path, Detail::MaxQuestionBankFileSize,
                               "the file is " + std::to_string(size)
                                   + " bytes long, more than the largest bank ("
                                   + std::to_string(Detail::MaxQuestionBankFileSize) + " bytes) can take");
    }
    std::string bytes = file->readStart(static_cast<std::size_t>(size));
    file->close();
    return QuestionBank::fromBytes(std::move(bytes), path);
}

void saveQuestionBank(const std::string &folder, const QuestionBank &bank)
{
    const std::string path = Detail::joinPath(folder, FileName);
    const EncodedQuestionBank encoded = bank.encodeInPieces(path);
    Detail::replaceFileShared(folder, path, TemporaryFilePrefix, encoded.pieces());
}

std::string temporaryFileName(long process)
{
    return Detail::ownTemporaryName(TemporaryFilePrefix, process);
}

std::int16_t readQuestionCount(const std::string &folder)
{
    const std::string path = Detail::joinPath(folder, FileName);
    std::optional<Detail::File> file = Detail::File::openIfPresent(path, Detail::OpenMode::Read);
    if (!file)
        return 0;
    const std::string start = file->readStart(CountSize);
    file->close();
    return Detail::decodeCount(start, path, "question count");
}

} // namespace ExamData::QuestionBankFile
