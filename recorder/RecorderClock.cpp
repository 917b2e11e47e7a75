/*
 * Gives a sitting its running time in milliseconds and today's date as text.
 */
#include "RecorderClock.h"

#include "ShortDate.h"

#include <chrono>

namespace ExamRecorder {

RecorderClock::RecorderClock(std::string datePattern)
    : m_datePattern(std::move(datePattern))
{
}

std::int64_t RecorderClock::milliseconds() const
{
    // Setting the machine's time does not move this clock, so only differences between readings
    // carry meaning.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

std::string RecorderClock::todayText() const
{
    const std::tm today = ShortDate::today();
    if (std::optional<std::string> text = ShortDate::text(m_datePattern, today))
        return *text;
    // Falls back to the fixed pattern when the installation's gives no text.
    return ShortDate::text(ShortDate::YearMonthDay, today).value_or(std::string());
}

} // namespace ExamRecorder
