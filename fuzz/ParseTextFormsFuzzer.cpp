// Any text, read as GIFT and as the suite's question text: the readers neither crash nor read
// outside the text, every problem lies on a line of the text, and when the text has no error
// (only then is anything imported) every question they take can be stored in the bank file as it is,
// and the questions taken from GIFT, written as GIFT again, read back as the same questions.
#include "FuzzFolder.h"

#include "BankText.h"
#include "CodePage.h"
#include "GiftText.h"
#include "QuestionRecord.h"

#include <algorithm>

namespace {

bool storable(const std::string &text)
{
    const std::string stored = ExamData::CodePage::fromUtf8(text);
    return ExamData::CodePage::toUtf8(stored) == text && stored.size() <= ExamData::MaxQuestionTextLength;
}

void check(const BankText::ReadResult &result, std::string_view text)
{
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const BankText::Problem &problem : result.problems) {
        if (problem.line < 1 || problem.line > lines)
            FuzzFolder::fail("a problem lies outside the text's lines");
    }
    if (result.hasErrors())
        return;
    for (const ExamData::QuestionRecord &question : result.questions) {
        if (question.correctAnswer >= question.answerText.size())
            FuzzFolder::fail("a question's correct answer is not one of its four");
        if (!storable(question.questionText)
            || !std::all_of(question.answerText.begin(), question.answerText.end(), storable))
            FuzzFolder::fail("a question holds a text the bank file cannot store");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = FuzzFolder::bytes(data, size);
    const BankText::ReadResult gift = Gift::parseGift(text);
    check(gift, text);
    if (!gift.hasErrors()) {
        const BankText::ReadResult again = Gift::parseGift(Gift::writeGift(gift.questions));
        if (!again.problems.empty() || again.questions != gift.questions)
            FuzzFolder::fail("the questions taken from GIFT do not import back as GIFT");
    }
    check(BankText::parseBankText(text), text);
    return 0;
}
