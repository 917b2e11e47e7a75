#include "QuestionBankFile.h"

#include "Bytes.h"
#include "DataFileError.h"
#include "File.h"
#include "QuestionBankFormat.h"
#include "ReplaceFile.h"

#include <fcntl.h>

#include <utility>

namespace ExamData::QuestionBankFile {

namespace {

constexpr std::size_t CountSize = 2;

} // namespace

QuestionBank LoadQuestionBank(const std::string &folder)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    std::optional<Detail::File> file = Detail::File::OpenIfPresent(path, O_RDONLY);
    if (!file)
        return {};
    const std::uint64_t size = file->Size();
    if (size > Detail::MaxQuestionBankFileSize) {
        throw DamagedFileError(path, Detail::MaxQuestionBankFileSize,
                               "the file is " + std::to_string(size) + " bytes long, more than the largest bank ("
                                   + std::to_string(Detail::MaxQuestionBankFileSize) + " bytes) can take");
    }
    std::string bytes = file->ReadStart(static_cast<std::size_t>(size));
    file->Close();
    return QuestionBank::FromBytes(std::move(bytes), path);
}

void SaveQuestionBank(const std::string &folder, const QuestionBank &bank)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const EncodedQuestionBank encoded = bank.EncodeInPieces(path);
    Detail::ReplaceFileShared(folder, path, TemporaryFilePrefix, encoded.Pieces());
}

std::string TemporaryFileName(long process)
{
    return Detail::OwnTemporaryName(TemporaryFilePrefix, process);
}

std::int16_t ReadQuestionCount(const std::string &folder)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    std::optional<Detail::File> file = Detail::File::OpenIfPresent(path, O_RDONLY);
    if (!file)
        return 0;
    const std::string start = file->ReadStart(CountSize);
    file->Close();
    return Detail::DecodeCount(start, path, "question count");
}

} // namespace ExamData::QuestionBankFile
