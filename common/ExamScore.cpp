/*
 * Computes an exam's percentage, the pass decision and the percentage's text; 20 questions with 6
 * wrong give 70, which does not pass.
 */
#include "ExamScore.h"

double ScorePercent(int questionCount, int wrongCount)
{
    return static_cast<double>(questionCount - wrongCount) / static_cast<double>(questionCount) * 100.0;
}

bool IsPassed(double percent)
{
    return percent > 70.0;
}

QString PercentText(double percent, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(percent, 'g', 15);
}
