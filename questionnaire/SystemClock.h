#pragma once

#include "ExamClock.h"

// The machine's clock: a steady clock for the ticks and the system locale's short date.
class SystemClock : public ExamClock {
public:
    std::int32_t getTickCount() const override;
    QString todayText() const override;
    std::int64_t pressTime() const override;
};
