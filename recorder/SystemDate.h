#pragma once

#include <string>
#include <vector>

// The pattern of the finish dates the recorder writes: the short date of the system's own locale,
// which the installation sets (never the caller's environment), in figures.
namespace ExamRecorder::SystemDate {

// The system's locale settings, the first that exists: systemd's, then Debian's.
inline const std::vector<std::string> LocaleSettings{"/etc/locale.conf", "/etc/default/locale"};

// The short date of the locale that the first existing file of `settings` sets, as a ShortDate
// pattern with the year widened to four digits; ShortDate::YearMonthDay where none sets a locale,
// it is the C locale (whose short date is no one's), the system lacks it, or its short date has
// more than figures (month names, words).
std::string pattern(const std::vector<std::string> &settings = LocaleSettings);

// The locale that a settings file's text names for dates: LC_ALL over LC_TIME over LANG, quotes
// taken off; empty when it names none.
std::string localeOfSettings(const std::string &text);

// The ShortDate pattern of a C library date format (as "%d.%m.%Y"), the year widened to four
// digits; empty when it holds anything but the day, the month, the year and marks.
std::string patternOfFormat(const std::string &format);

} // namespace ExamRecorder::SystemDate
