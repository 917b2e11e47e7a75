#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>

// The computed texts of the exam screens, each written in one place.

// The progress line, e.g. "Question 3 of 20: 1 answered correctly. - 1:05".
QString progressLineText(int questionNumber, int questionCount, int correctCount,
                         std::int32_t elapsedMilliseconds);

// The locale's short date pattern, with a two-digit year widened to four digits: results are kept
// for years.
QString shortDatePattern(const QLocale &locale);

// The date in that pattern.
QString shortDateText(QDate date, const QLocale &locale);
