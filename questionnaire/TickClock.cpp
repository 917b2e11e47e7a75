/*
 * Counts milliseconds from construction by adding up the tick differences between calls.
 */
#include "TickClock.h"

#include "ExamClock.h"

TickClock::TickClock(const ExamClock &clock)
    : m_clock(clock)
    , m_lastTick(static_cast<std::uint32_t>(clock.getTickCount()))
{
}

std::int64_t TickClock::milliseconds() const
{
    const auto tick = static_cast<std::uint32_t>(m_clock.getTickCount());
    // A last tick of 0xFFFFFFF0 and a new one of 0x10 add 32.
    m_milliseconds += static_cast<std::uint32_t>(tick - m_lastTick);
    m_lastTick = tick;
    return m_milliseconds;
}

std::string TickClock::todayText() const
{
    return m_clock.todayText().toStdString();
}
