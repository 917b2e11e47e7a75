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

// now - mark on the 32-bit tick counter, right across a wrap of the counter (the difference is
// taken modulo 2^32, so no signed overflow can happen).
constexpr std::int32_t ticksBetween(std::int32_t mark, std::int32_t now)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(mark));
}
