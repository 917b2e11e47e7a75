// Any file contents: readQuestionCount gives the count stored at offset 0 or reports damage, and
// agrees with loadQuestionBank whenever the whole bank loads.
#include "FuzzFolder.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"

using namespace ExamData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ExamData::DataFolderPath &input =
        FuzzFolder::input(QuestionBankFile::FileName, FuzzFolder::bytes(data, size));

    const bool hasCount = size >= 2;
    // The count is stored low byte first and is signed: 02 01 gives 2 + 256 = 258, while FF FF
    // gives -1, for which damage is the expected answer.
    const auto stored = hasCount ? static_cast<std::int16_t>(data[0] | (data[1] << 8)) : std::int16_t{0};
    std::int16_t count = 0;
    try {
        count = QuestionBankFile::readQuestionCount(input);
    } catch (const DamagedFileError &error) {
        // Damage is a proper answer only for a file shorter than two bytes or a negative count.
        if (hasCount && stored >= 0)
            FuzzFolder::fail("a readable count was reported as damage");
        if (error.offset() > size)
            FuzzFolder::fail("damage reported beyond the end of the file");
        return 0;
    }
    if (!hasCount || count != stored || count < 0)
        FuzzFolder::fail("the count is not the one stored at offset 0");

    // A good count says nothing about the questions after it, so damage found by the full load is
    // accepted and only a differing count is a finding.
    try {
        if (QuestionBankFile::loadQuestionBank(input).count() != count)
            FuzzFolder::fail("the loaded bank does not hold the count's number of questions");
    } catch (const DamagedFileError &) {
    }
    return 0;
}
