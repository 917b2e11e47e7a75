/*
 * Writes and reads dates by one pattern, the locale's short format, so that a written date reads
 * back under the same locale.
 */
#include "DateText.h"

#include <QRegularExpression>

QString shortDatePattern(const QLocale &locale)
{
    // The look-arounds match exactly two y, so dd/MM/yy becomes dd/MM/yyyy while yyyy stays as it
    // is.
    static const QRegularExpression TwoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    format.replace(TwoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(QDate date, const QLocale &locale)
{
    return locale.toString(date, shortDatePattern(locale));
}

std::optional<QDate> readShortDate(const QString &text, const QLocale &locale)
{
    const QDate date = locale.toDate(text, shortDatePattern(locale));
    if (!date.isValid())
        return std::nullopt;
    return date;
}
