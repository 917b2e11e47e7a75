#include "SystemClock.h"

#include "ExamTexts.h"

#include <QDate>
#include <QLocale>

#include <chrono>

std::int32_t SystemClock::GetTickCount() const
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}

QString SystemClock::TodayText() const
{
    return ShortDateText(QDate::currentDate(), QLocale::system());
}
