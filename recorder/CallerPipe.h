#pragma once

#include "RecorderProtocol.h"
#include "StopSignals.h"

#include <chrono>
#include <string>
#include <string_view>

namespace ExamRecorder {

// The recorder's two ends of its caller's pipe: requests come in as lines of at most the request
// limit, replies go out whole. Every wait on the caller ends at a stop signal, and a wait for the
// caller to take a reply ends after `replyWait`, as a caller that takes none is gone.
class CallerPipe {
public:
    CallerPipe(int input, int output, const StopSignals &stop,
               std::chrono::milliseconds replyWait = std::chrono::minutes(1));

    enum class Outcome { Line, End, TooLong, Failed, Stopped };
    Outcome next(std::string &line);
    // Writes the whole line; false when it could not, as the pipe is gone, the caller took none
    // of it in time, or the recorder was told to stop.
    bool send(std::string_view line);

private:
    // Waits until `events` happen on `descriptor`; false at a stop, a failure or the end of `wait`.
    bool waitFor(int descriptor, short events, const struct timespec *wait);

    const int m_input;
    const int m_output;
    const StopSignals &m_stop;
    const std::chrono::milliseconds m_replyWait;
    Protocol::LineBuffer m_buffer{Protocol::MaxRequestSize};
};

} // namespace ExamRecorder
