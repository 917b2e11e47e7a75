// Any bank: the GIFT that writeGift makes of it reads back through parseGift as the same bank,
// without a problem. The input's bytes, split at zero bytes, are the texts in the code page, five
// to a question; a question's first byte (before its texts) is its correct answer.
#include "FuzzFolder.h"

#include "CodePage.h"
#include "GiftText.h"

#include <algorithm>

using ExamData::QuestionRecord;

namespace {

std::vector<QuestionRecord> bankOf(std::string_view bytes)
{
    std::vector<std::string> texts;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        const std::string_view text =
            bytes.substr(start, std::min<std::size_t>(end - start, ExamData::MaxQuestionTextLength));
        texts.push_back(ExamData::CodePage::toUtf8(text));
        start = end + 1;
    }
    std::vector<QuestionRecord> bank;
    for (std::size_t first = 0; first + 5 <= texts.size(); first += 5) {
        QuestionRecord question;
        question.questionText = texts[first];
        std::copy(texts.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  texts.begin() + static_cast<std::ptrdiff_t>(first) + 5, question.answerText.begin());
        question.correctAnswer = static_cast<std::uint8_t>(question.questionText.size() % 4);
        bank.push_back(std::move(question));
    }
    return bank;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<QuestionRecord> bank = bankOf(FuzzFolder::bytes(data, size));
    const BankText::ReadResult read = Gift::parseGift(Gift::writeGift(bank));
    if (!read.problems.empty())
        FuzzFolder::fail("the exported GIFT does not import without a problem");
    if (read.questions != bank)
        FuzzFolder::fail("the exported GIFT imports as another bank");
    return 0;
}
