#include "ExamTexts.h"

#include "TimeText.h"

#include <QRegularExpression>

QString progressLineText(int questionNumber, int questionCount, int correctCount,
                         std::int32_t elapsedMilliseconds)
{
    return QStringLiteral("Question %1 of %2: %3 answered correctly. - %4")
        .arg(questionNumber)
        .arg(questionCount)
        .arg(correctCount)
        .arg(minutesSecondsText(elapsedMilliseconds / 1000));
}

QString shortDatePattern(const QLocale &locale)
{
    static const QRegularExpression TwoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    return format.replace(TwoDigitYear, QStringLiteral("yyyy"));
}

QString shortDateText(QDate date, const QLocale &locale)
{
    return locale.toString(date, shortDatePattern(locale));
}
