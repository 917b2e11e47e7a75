/*
 * Both time readings come from one steady millisecond count, so setting the machine's wall clock
 * does not shift them.
 */
#include "SystemClock.h"

#include "DateText.h"

#include <QDate>
#include <QLocale>

#include <chrono>

std::int32_t SystemClock::getTickCount() const
{
    // Keeps the low 32 bits, so the count wraps: 2147483648 ms gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pressTime()));
}

std::int64_t SystemClock::pressTime() const
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

QString SystemClock::todayText() const
{
    return shortDateText(QDate::currentDate(), QLocale::system());
}
