/*
 * Works out the date pattern in steps: a settings file gives a locale name, the C library gives
 * that locale's date format, and the format is translated field by field into a ShortDate pattern.
 * A step that yields nothing usable gives an empty text, which pattern turns into the
 * year-month-day form.
 */
#include "SystemDate.h"

#include "DataFileError.h"
#include "NamedFile.h"
#include "ShortDate.h"

#include <langinfo.h>
#include <locale.h>
#include <sstream>

namespace ExamRecorder::SystemDate {

namespace {

// A settings file is a few lines; a longer one is not read.
constexpr std::size_t MaxSettingsSize = 64 * 1024;

bool readSettings(const std::string &path, std::string &text)
{
    try {
        text = ExamData::NamedFile::readWhole(path);
    } catch (const ExamData::DataFileError &) {
        return false;
    }
    return text.size() <= MaxSettingsSize;
}

std::string unquoted(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The prefix with its dot catches names such as C.UTF-8 without taking in other locales that
// merely start with a C.
bool isCLocale(const std::string &name)
{
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The short date format of the locale, as the C library has it; empty when it lacks the locale.
std::string dateFormatOf(const std::string &name)
{
    const locale_t locale = ::newlocale(LC_TIME_MASK, name.c_str(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return {};
    // Copied into a string before the locale is freed, since the C library's text may not outlive
    // it.
    const std::string format = ::nl_langinfo_l(D_FMT, locale);
    ::freelocale(locale);
    return format;
}

// The pattern field of one conversion of a date format; empty when it is none of the day, the
// month or the year in figures.
std::string fieldOf(char conversion, bool unpadded)
{
    switch (conversion) {
    case 'd':
        return unpadded ? "d" : "dd";
    case 'e':
        return "d";
    case 'm':
        return unpadded ? "M" : "MM";
    case 'y':
    // A two-digit year is widened here, so %y and %Y give the same field.
    case 'Y':
        return "yyyy";
    case 'D':
        return "MM/dd/yyyy";
    case 'F':
        return "yyyy-MM-dd";
    default:
        return {};
    }
}

} // namespace

// A later assignment of the same name replaces an earlier one, and an empty value counts as not
// set. Names must match exactly from the start of the line, so a commented-out "#LANG=..." is
// passed over.
std::string localeOfSettings(const std::string &text)
{
    std::string all;
    std::string time;
    std::string language;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const std::string value = unquoted(line.substr(equals + 1));
        if (name == "LC_ALL")
            all = value;
        else if (name == "LC_TIME")
            time = value;
        else if (name == "LANG")
            language = value;
    }
    return !all.empty() ? all : !time.empty() ? time : language;
}

// "%d.%m.%Y" becomes "dd.MM.yyyy", and "%-d/%-m/%y" becomes "d/M/yyyy". Text between conversions
// is copied unchecked, so the validation at the end is what rejects words, and missing or repeated
// fields.
std::string patternOfFormat(const std::string &format)
{
    std::string pattern;
    for (std::size_t index = 0; index < format.size(); ++index) {
        if (format[index] != '%') {
            pattern += format[index];
            continue;
        }
        const bool unpadded = index + 1 < format.size() && format[index + 1] == '-';
        if (unpadded)
            ++index;
        // Steps onto the conversion letter; a format that ends right after the percent sign or its
        // dash has none.
        if (++index == format.size())
            return {};
        const std::string field = fieldOf(format[index], unpadded);
        if (field.empty())
            return {};
        pattern += field;
    }
    return ShortDate::isValidPattern(pattern) ? pattern : std::string();
}

// A file that cannot be read, or is too long, passes the turn to the next one. The first that is
// read settles the matter: if it names no locale or the C locale, later files are not consulted.
std::string pattern(const std::vector<std::string> &settings)
{
    for (const std::string &path : settings) {
        std::string text;
        if (!readSettings(path, text))
            continue;
        const std::string locale = localeOfSettings(text);
        if (locale.empty() || isCLocale(locale))
            break;
        const std::string found = patternOfFormat(dateFormatOf(locale));
        return found.empty() ? ShortDate::YearMonthDay : found;
    }
    return ShortDate::YearMonthDay;
}

} // namespace ExamRecorder::SystemDate
