#pragma once

#include "SittingClock.h"

#include <string>

namespace ExamRecorder {

// The recorder's own time: the machine's steady clock, and today by the machine's time zone in the
// installation's date pattern (SystemDate), whatever the caller's environment says.
class RecorderClock : public ExamEngine::SittingClock {
public:
    // `datePattern`: a valid ShortDate pattern.
    explicit RecorderClock(std::string datePattern);

    std::int64_t milliseconds() const override;
    std::string todayText() const override;

private:
    const std::string m_datePattern;
};

} // namespace ExamRecorder
