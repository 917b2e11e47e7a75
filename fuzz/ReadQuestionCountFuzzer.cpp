// Any file contents: ReadQuestionCount gives the count stored at offset 0 or reports damage, and
// agrees with LoadQuestionBank whenever the whole bank loads.
#include "FuzzFolder.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"

using namespace ExamData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &input = FuzzFolder::Input(QuestionBankFile::FileName, FuzzFolder::Bytes(data, size));

    const bool hasCount = size >= 2;
    const auto stored = hasCount ? static_cast<std::int16_t>(data[0] | (data[1] << 8)) : std::int16_t{0};
    std::int16_t count = 0;
    try {
        count = QuestionBankFile::ReadQuestionCount(input);
    } catch (const DamagedFileError &error) {
        if (hasCount && stored >= 0)
            FuzzFolder::Fail("a readable count was reported as damage");
        if (error.Offset() > size)
            FuzzFolder::Fail("damage reported beyond the end of the file");
        return 0;
    }
    if (!hasCount || count != stored || count < 0)
        FuzzFolder::Fail("the count is not the one stored at offset 0");

    try {
        if (QuestionBankFile::LoadQuestionBank(input).Count() != count)
            FuzzFolder::Fail("the loaded bank does not hold the count's number of questions");
    } catch (const DamagedFileError &) {
    }
    return 0;
}
