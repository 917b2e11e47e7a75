#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

// The finish date of an exam as the results file keeps it: the locale's short date, with a
// two-digit year widened to four digits, since results are kept for years.
QString shortDateText(QDate date, const QLocale &locale);

// The pattern of that text, as the exam recorder takes it to write the date itself.
QString shortDatePattern(const QLocale &locale);

// The date that a stored finish date names when it reads as the locale's short date (written as
// above); none for any other text, such as a date written on a machine with another locale.
std::optional<QDate> readShortDate(const QString &text, const QLocale &locale);
