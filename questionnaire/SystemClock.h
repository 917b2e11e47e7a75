#pragma once

#include "ExamClock.h"

// The machine's clock: a steady clock for the ticks and the system locale's short date.
class SystemClock : public ExamClock {
public:
    std::int32_t GetTickCount() const override;
    QString TodayText() const override;
    std::int64_t PressTime() const override;
};
