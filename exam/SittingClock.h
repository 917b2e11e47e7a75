#pragma once

#include <cstdint>
#include <string>

namespace ExamEngine {

// Where a sitting takes its time from: one monotonic millisecond count, of which only differences
// mean anything, and today's date as the text a result keeps.
class SittingClock {
public:
    virtual ~SittingClock() = default;
    virtual std::int64_t milliseconds() const = 0;
    virtual std::string todayText() const = 0;
};

} // namespace ExamEngine
