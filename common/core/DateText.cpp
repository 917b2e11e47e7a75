/*
 * Writes and reads dates through one pattern, the locale's short format with a four-digit year, so
 * a text reads back under the locale that wrote it.
 */
#include "DateText.h"

#include <QRegularExpression>

QString shortDatePattern(const QLocale &locale)
{
    // The lookarounds match a run of exactly two, so dd.MM.yy becomes dd.MM.yyyy while an existing
    // yyyy is not doubled.
    static const QRegularExpression TwoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    format.replace(TwoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(QDate date, const QLocale &locale)
{
    return locale.toString(date, shortDatePattern(locale));
}

namespace {

// The pattern with a day and a month of one or two figures, as "d" and "M" read them.
QString figuresOfAnyWidth(QString pattern)
{
    static const QRegularExpression TwoDigitDay(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression TwoDigitMonth(QStringLiteral("(?<!M)MM(?!M)"));
    pattern.replace(TwoDigitDay, QStringLiteral("d"));
    pattern.replace(TwoDigitMonth, QStringLiteral("M"));
    return pattern;
}

} // namespace

std::optional<QDate> readShortDate(const QString &text, const QLocale &locale)
{
    QDate date = locale.toDate(text, figuresOfAnyWidth(shortDatePattern(locale)));
    // Tried second, so a text that both patterns could read follows the locale.
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}
