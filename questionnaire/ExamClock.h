#pragma once

#include <QString>

#include <cstdint>

// Where the exam window gets its time from: a 32-bit millisecond tick count and today's date
// text. The window holds a reference to this interface, so that tests can set the time.
class ExamClock {
public:
    virtual ~ExamClock() = default;

    // Milliseconds on a monotonic clock, truncated to 32 bits; only differences mean anything.
    virtual std::int32_t getTickCount() const = 0;

    // Today's date as the text stored in a result.
    virtual QString todayText() const = 0;

    // Milliseconds on a monotonic clock that times the user's presses. It is apart from the
    // exam's ticks so that a test can let time pass between two presses without the exam's time.
    virtual std::int64_t pressTime() const = 0;
};
