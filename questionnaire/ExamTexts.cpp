#include "ExamTexts.h"

#include "TimeText.h"

#include <QRegularExpression>

QString ProgressLineText(int questionNumber, int questionCount, int correctCount,
                         std::int32_t elapsedMilliseconds)
{
    return QStringLiteral("Question %1 of %2: %3 answered correctly. - %4")
        .arg(questionNumber)
        .arg(questionCount)
        .arg(correctCount)
        .arg(MinutesSecondsText(elapsedMilliseconds / 1000));
}

QString ShortDateText(QDate date, const QLocale &locale)
{
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return locale.toString(date, format);
}
