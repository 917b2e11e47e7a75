#include "TextProblem.h"

#include "CodePage.h"

#include <algorithm>

namespace BankText {

std::string Problem::describe() const
{
    return "line " + std::to_string(line) + ": " + text;
}

bool ReadResult::hasErrors() const
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem &problem) { return problem.kind == ProblemKind::Error; });
}

void checkStorable(std::string_view text, int line, std::vector<Problem> &problems)
{
    const std::string stored = ExamData::CodePage::fromUtf8(text);
    if (ExamData::CodePage::toUtf8(stored) != text)
        problems.push_back(
            {line, ProblemKind::Error, "the text holds a character that Windows-1252 cannot store"});
    else if (stored.size() > ExamData::MaxQuestionTextLength)
        problems.push_back({line, ProblemKind::Error,
                            "the text has " + std::to_string(stored.size())
                                + " characters; the file holds at most "
                                + std::to_string(ExamData::MaxQuestionTextLength)});
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

} // namespace BankText
