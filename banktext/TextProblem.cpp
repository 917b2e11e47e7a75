/*
 * Holds the checks and small text helpers that the bank's text readers share. A reader first
 * strips the byte order mark, then runs checkUtf8 over the whole text and gives up if it fails,
 * and later passes each text it extracts to checkStorable. Both checks append to the caller's list
 * of problems.
 */
#include "TextProblem.h"

#include "CodePage.h"

#include <algorithm>
#include <cstdio>

namespace BankText {

std::string Problem::describe() const
{
    return "line " + std::to_string(line) + ": " + text;
}

bool ReadResult::hasErrors() const
{
    // Unsupported problems do not count, so a result can have problems and still no errors.
    return std::any_of(problems.begin(), problems.end(),
                       [](const Problem &problem) { return problem.kind == ProblemKind::Error; });
}

void checkStorable(std::string_view text, int line, std::vector<Problem> &problems)
{
    // The text is converted to the code page and back; a difference means that a character was
    // lost. The length is measured on the converted form, where "é" is one byte instead of the two
    // it has in UTF-8.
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

namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 when none does.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // leads above 0xF4 would exceed U+10FFFF.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t offset = 1; offset < length; ++offset) {
        if ((byte(offset) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    const unsigned char second = byte(1);
    // For example, E0 80 80 is an overlong zero, ED A0 80 would be the surrogate U+D800, and F4 90
    // 80 80 would be U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

} // namespace

// Stops at the first bad byte, so it adds at most one problem. The position it reports counts
// bytes from 1 within the line, not characters.
bool checkUtf8(std::string_view text, std::vector<Problem> &problems)
{
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
            problems.push_back({line, ProblemKind::Error,
                                "the file is not UTF-8: byte " + std::to_string(at - lineStart + 1)
                                    + " of the line is " + byte
                                    + "; save the file as UTF-8 (Unicode) and import it again"});
            return false;
        }
        if (text[at] == '\n') {
            ++line;
            lineStart = at + 1;
        }
        at += length;
    }
    return true;
}

std::string counted(std::size_t count, std::string_view noun)
{
    // Only an "s" is added, so the noun needs a regular plural: "1 answer", "0 answers".
    return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // The result is a view into the caller's text, which has to outlive it.
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

} // namespace BankText
