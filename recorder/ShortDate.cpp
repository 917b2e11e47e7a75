/*
 * Writes a day by walking the pattern once: marks are copied, and each run of one letter becomes
 * the day, the month or the year. Checking a pattern has no rules of its own but formats a blank
 * date, so a pattern counts as valid exactly when it can be written.
 */
#include "ShortDate.h"

#include <string_view>

namespace ExamRecorder::ShortDate {

namespace {

constexpr std::string_view Marks = " ./-,";

// Fills up with zeros but never cuts: 7 in width 2 gives 07, while 12 in width 1 stays 12.
std::string padded(int value, std::size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// The text of one field, a run of `length` letters `letter`; empty when no field is written so.
std::string field(char letter, std::size_t length, const std::tm &day)
{
    switch (letter) {
    case 'd':
        return length <= 2 ? padded(day.tm_mday, length) : std::string();
    case 'M':
        return length <= 2 ? padded(day.tm_mon + 1, length) : std::string();
    case 'y':
        // tm_year counts from 1900, so 105 is 2005 and is written 05 here.
        if (length == 2)
            return padded((day.tm_year + 1900) % 100, 2);
        return length == 4 ? padded(day.tm_year + 1900, 4) : std::string();
    default:
        return {};
    }
}

} // namespace

std::optional<std::string> text(const std::string &pattern, const std::tm &day)
{
    if (pattern.size() > MaxPatternLength)
        return std::nullopt;
    std::string result;
    std::string seen;
    for (std::size_t index = 0; index < pattern.size();) {
        const char c = pattern[index];
        if (Marks.find(c) != std::string_view::npos) {
            result += c;
            ++index;
            continue;
        }
        // The run ends at the first other character: in dd.MM.yyyy the M at index 3 runs to index
        // 5, a length of 2.
        const std::size_t end = pattern.find_first_not_of(c, index);
        const std::size_t length = (end == std::string::npos ? pattern.size() : end) - index;
        const std::string value = field(c, length, day);
        // An empty value stands for an unknown letter or length. The second test turns down a
        // repeated field, as in d.M.d.
        if (value.empty() || seen.find(c) != std::string::npos)
            return std::nullopt;
        seen += c;
        result += value;
        index += length;
    }
    // Only d, M and y get this far, none of them twice, so three letters mean one of each. An
    // empty pattern and dd.MM both stop here.
    if (seen.size() != 3)
        return std::nullopt;
    return result;
}

bool isValidPattern(const std::string &pattern)
{
    // The zeroed day still gives text for every field, so only the pattern decides the outcome.
    return text(pattern, std::tm{}).has_value();
}

std::tm today()
{
    const std::time_t now = std::time(nullptr);
    std::tm day{};
#ifdef _WIN32
    ::localtime_s(&day, &now);
#else
    ::localtime_r(&now, &day);
#endif
    return day;
}

} // namespace ExamRecorder::ShortDate
