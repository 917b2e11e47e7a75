/*
 * Formats seconds as minutes and seconds; 65 splits into 1 and 5, giving "1:05".
 */
#include "TimeText.h"

QString MinutesSecondsText(std::int32_t seconds)
{
    const QString minutesText = QString::number(seconds / 60);
    const QString secondsText = QString::number(seconds % 60);
    return minutesText + QStringLiteral(":") + secondsText.rightJustified(2, QLatin1Char('0'));
}
