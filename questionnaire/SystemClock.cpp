#include "SystemClock.h"

#include "ExamTexts.h"

#include <QDate>
#include <QLocale>

#include <chrono>

std::int32_t SystemClock::GetTickCount() const
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(PressTime()));
}

std::int64_t SystemClock::PressTime() const
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

QString SystemClock::TodayText() const
{
    return ShortDateText(QDate::currentDate(), QLocale::system());
}
