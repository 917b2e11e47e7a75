#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

// The finish date of an exam as the results file keeps it: the locale's short date, with a
// two-digit year widened to four digits, since results are kept for years.
QString shortDateText(QDate date, const QLocale &locale);

// The pattern of that text.
QString shortDatePattern(const QLocale &locale);

// The one reading of a stored finish date: the date it names in any form the suite writes, the
// locale's short date (written as above, or in figures with or without leading zeros, as the
// exam recorder writes the system's short date) or the year, month and day in figures
// (2027-01-01), which the recorder writes where the system's short date is not in figures; none
// for any other text, such as a date written on a machine with another locale.
std::optional<QDate> readShortDate(const QString &text, const QLocale &locale);
