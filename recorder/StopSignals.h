#pragma once

#include <csignal>

namespace ExamRecorder {

// The signals that tell the recorder to stop (SIGTERM, SIGHUP, SIGINT), taken as a request to end
// the sitting and keep it, never as the end of the process. They are held back except while the
// recorder waits on its caller, so that no wait can miss one.
class StopSignals {
public:
    // Installs the handlers and holds the signals back, whatever the caller left them as.
    StopSignals();

    // Whether one of them has come.
    static bool requested();
    // The signal mask to wait with: the process's own, with the stop signals let through.
    const sigset_t &waitMask() const { return m_waitMask; }

private:
    sigset_t m_waitMask;
};

} // namespace ExamRecorder
