/*
 * Computes an exam's percentage and formats it in full or with one decimal. Rounding is kept apart
 * from the pass test: 70.04 passes, but its rounded 70.0 would not.
 */
#include "ExamScore.h"

#include <cmath>

double scorePercent(int questionCount, int wrongCount)
{
    // Expects at least one question: zero of zero gives NaN, which isPassed does not count as
    // passed.
    return static_cast<double>(questionCount - wrongCount) / static_cast<double>(questionCount) * 100.0;
}

bool isPassed(double percent)
{
    return percent > 70.0;
}

QString percentText(double percent, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(percent, 'g', 15);
}

double oneDecimalPercent(double percent)
{
    return std::round(percent * 10.0) / 10.0;
}

QString oneDecimalPercentText(double percent, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(oneDecimalPercent(percent), 'f', 1);
}
