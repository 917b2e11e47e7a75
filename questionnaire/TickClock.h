#pragma once

#include "SittingClock.h"

#include <cstdint>

class ExamClock;

// The exam window's clock as the exam engine takes it: the 32-bit tick count widened to a 64-bit
// one, right across each wrap of the counter (the ticks between two looks are taken modulo 2^32,
// so the count stays right as long as it is looked at within every 49 days), and today's date text.
class TickClock : public ExamEngine::SittingClock {
public:
    explicit TickClock(const ExamClock &clock);

    std::int64_t milliseconds() const override;
    std::string todayText() const override;

private:
    const ExamClock &m_clock;
    mutable std::uint32_t m_lastTick;
    mutable std::int64_t m_milliseconds = 0;
};
