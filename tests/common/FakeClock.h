#pragma once

#include "ExamClock.h"
#include "FakeMessages.h"

#include <QApplication>
#include <QString>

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

    // Moves only the time between the user's presses; the exam's time stands still.
    void awaitPress() { pressNow += QApplication::doubleClickInterval(); }

    std::int32_t now = 0;
    std::int64_t pressNow = 0;
    QString today = QStringLiteral("3/4/2024");
};
