#pragma once

#include <ctime>
#include <optional>
#include <string>

// The finish date of a result as the text of a short-date pattern. A pattern is a format, never
// a date: it holds one day field (d, dd), one month field (M, MM) and one year field (yy, yyyy),
// with nothing between them but blanks and the marks . / - , so that what it gives is always the
// day it is written.
namespace ExamRecorder::ShortDate {

inline constexpr std::size_t MaxPatternLength = 32;

// The year, month and day in figures: what is written where the system's short date is not such a
// pattern (it names the month, or holds words), and a form every program of the suite reads.
inline constexpr const char *YearMonthDay = "yyyy-MM-dd";

// Whether `pattern` is such a pattern.
bool isValidPattern(const std::string &pattern);

// The text of `day` in `pattern`; std::nullopt when the pattern is not valid.
std::optional<std::string> text(const std::string &pattern, const std::tm &day);

// Today, by the machine's own time zone.
std::tm today();

} // namespace ExamRecorder::ShortDate
