// Any file contents: loadQuestionBank either reports damage or returns a bank that
// saveQuestionBank writes back as exactly the bytes that held its records, both as loaded and
// with every question decoded and encoded again.
#include "FuzzFolder.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"

#include <algorithm>

using namespace ExamData;

namespace {

bool hasZeroCharacter(const std::vector<QuestionRecord> &bank)
{
    return std::any_of(bank.begin(), bank.end(), [](const QuestionRecord &question) {
        if (question.questionText.find('\0') != std::string::npos)
            return true;
        return std::any_of(question.answerText.begin(), question.answerText.end(),
                           [](const std::string &text) { return text.find('\0') != std::string::npos; });
    });
}

// A zero byte inside a text loads as the zero character, which a save stores as "?"; every other
// byte must come back as it was.
bool sameBytes(std::string_view saved, std::string_view original, bool zeroBecomesQuestionMark)
{
    if (saved.size() != original.size())
        return false;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == original[i])
            continue;
        if (!(zeroBecomesQuestionMark && original[i] == '\0' && saved[i] == '?'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = FuzzFolder::bytes(data, size);
    const ExamData::DataFolderPath &input = FuzzFolder::input(QuestionBankFile::FileName, bytes);
    const ExamData::DataFolderPath &output = FuzzFolder::empty("output");

    QuestionBank bank;
    try {
        bank = QuestionBankFile::loadQuestionBank(input);
    } catch (const DamagedFileError &error) {
        if (error.offset() > size)
            FuzzFolder::fail("damage reported beyond the end of the file");
        return 0;
    }

    // Questions that were only loaded are saved as the very bytes they came from.
    QuestionBankFile::saveQuestionBank(output, bank);
    std::string saved;
    if (!FuzzFolder::readFile(output, QuestionBankFile::FileName, saved))
        FuzzFolder::fail("the saved bank is missing");
    if (saved.size() > size || saved != bytes.substr(0, saved.size()))
        FuzzFolder::fail("the loaded bank saves other bytes than it was loaded from");

    // Every question decoded and encoded again.
    const std::vector<QuestionRecord> questions = bank.questions();
    QuestionBankFile::saveQuestionBank(output, questions);
    if (!FuzzFolder::readFile(output, QuestionBankFile::FileName, saved))
        FuzzFolder::fail("the saved bank is missing");
    if (saved.size() > size || !sameBytes(saved, bytes.substr(0, saved.size()), hasZeroCharacter(questions)))
        FuzzFolder::fail("the saved bank differs from the bytes it was loaded from");
    if (QuestionBankFile::loadQuestionBank(output).questions() != questions && !hasZeroCharacter(questions))
        FuzzFolder::fail("the saved bank loads differently");
    return 0;
}
