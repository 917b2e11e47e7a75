#pragma once

#include "ExamClock.h"
#include "FakeMessages.h"

#include <QApplication>
#include <QString>

// A clock that stands still until the test moves it.
class FakeClock : public ExamClock {
public:
    std::int32_t GetTickCount() const override { return Now; }
    QString TodayText() const override { return Today; }
    std::int64_t PressTime() const override { return PressNow; }

    void Advance(std::int32_t milliseconds)
    {
        Now = static_cast<std::int32_t>(static_cast<std::uint32_t>(Now)
                                        + static_cast<std::uint32_t>(milliseconds));
    }

    // Moves only the time between the user's presses; the exam's time stands still.
    void AwaitPress() { PressNow += QApplication::doubleClickInterval(); }

    std::int32_t Now = 0;
    std::int64_t PressNow = 0;
    QString Today = QStringLiteral("3/4/2024");
};
