/*
 * Formats durations with integer arithmetic alone, dropping fractions instead of rounding.
 */
#include "TimeText.h"

std::int32_t wholeSeconds(std::int32_t milliseconds)
{
    return milliseconds / 1000;
}

QString minutesSecondsText(std::int32_t seconds)
{
    const QString minutesText = QString::number(seconds / 60);
    const QString secondsText = QString::number(seconds % 60);
    return minutesText + QStringLiteral(":") + secondsText.rightJustified(2, QLatin1Char('0'));
}

QString hoursMinutesSecondsText(std::int32_t seconds)
{
    // Widened before it is negated, as the size of the lowest 32-bit value does not fit in 32
    // bits.
    const std::int64_t size = seconds < 0 ? -std::int64_t{seconds} : seconds;
    const auto twoDigits = [](std::int64_t value) {
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    };
    // For 3725: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5.
    return QLatin1String(seconds < 0 ? "-" : "") + QString::number(size / 3600) + QLatin1Char(':')
           + twoDigits(size / 60 % 60) + QLatin1Char(':') + twoDigits(size % 60);
}
