#pragma once

#include "ExamClock.h"

#include <QString>

#include <cstdint>

// A clock that stands still until the test moves it.
class FakeClock : public ExamClock {
public:
    std::int32_t getTickCount() const override { return now; }
    QString todayText() const override { return today; }
    std::int64_t pressTime() const override { return pressNow; }

    void advance(std::int32_t milliseconds)
    {
        now = static_cast<std::int32_t>(static_cast<std::uint32_t>(now)
                                        + static_cast<std::uint32_t>(milliseconds));
    }

    // Moves only the time between the user's presses, by `interval` (the window's double-click
    // interval, after which a press is taken as aimed); the exam's time stands still.
    void awaitPress(std::int64_t interval) { pressNow += interval; }

    std::int32_t now = 0;
    std::int64_t pressNow = 0;
    QString today = QStringLiteral("3/4/2024");
};
