#include "QuestionBankFile.h"

#include "Bytes.h"
#include "File.h"
#include "QuestionBankFormat.h"
#include "ReplaceFile.h"

#include <fcntl.h>

namespace ExamData::QuestionBankFile {

namespace {

constexpr std::size_t CountSize = 2;

} // namespace

std::vector<QuestionRecord> LoadQuestionBank(const std::string &folder)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    std::optional<Detail::File> file = Detail::File::OpenIfPresent(path, O_RDONLY);
    if (!file)
        return {};
    const std::string bytes = file->ReadAll();
    file->Close();
    return Detail::DecodeQuestionBank(bytes, path);
}

void SaveQuestionBank(const std::string &folder, const std::vector<QuestionRecord> &bank)
{
    const std::string path = Detail::JoinPath(folder, FileName);
    const std::string bytes = Detail::EncodeQuestionBank(bank, path);
    Detail::ReplaceFileShared(folder, path, TemporaryFilePrefix, bytes);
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
