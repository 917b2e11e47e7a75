#pragma once

#include <QLocale>
#include <QString>

// The score of one exam, as the summary shows it and as the results exports report it.

// The share of the questions answered correctly, in percent, in double precision.
double scorePercent(int questionCount, int wrongCount);

// Passed only above 70 percent; exactly 70 does not pass.
bool isPassed(double percent);

// A percentage with at most 15 significant digits, no trailing zeros, no separator when it is
// whole, and the locale's decimal separator.
QString percentText(double percent, const QLocale &locale);

// A percentage rounded to one decimal, as the report and the exports give it.
double oneDecimalPercent(double percent);
// The same as text, always with its one decimal ("33.3", "100.0"), in the locale's number format.
QString oneDecimalPercentText(double percent, const QLocale &locale);
