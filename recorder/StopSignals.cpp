/*
 * Turns the stop signals into a flag: they stay blocked, and so pending, until a wait that uses
 * waitMask lets the handler run.
 */
#include "StopSignals.h"

namespace ExamRecorder {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void noteStop(int)
{
    stopRequested = 1;
}

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

StopSignals::StopSignals()
{
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : Signals) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&held, signal);
    }
    ::sigprocmask(SIG_BLOCK, &held, &m_waitMask);
    // The mask found at the start may already block these, and waiting with it would then miss
    // them.
    for (const int signal : Signals)
        sigdelset(&m_waitMask, signal);
}

bool StopSignals::requested()
{
    return stopRequested != 0;
}

} // namespace ExamRecorder
