#include "ExamScore.h"

double scorePercent(int questionCount, int wrongCount)
{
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
