/*
 * Reads request lines from the caller and writes replies, without ever waiting in a way that a
 * stop signal cannot end. Both directions go through waitFor before they touch the descriptor.
 * next hands out lines from the buffer and reads more only when no whole line is left; send writes
 * a reply piece by piece.
 */
#include "CallerPipe.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace ExamRecorder {

CallerPipe::CallerPipe(int input, int output, const StopSignals &stop, std::chrono::milliseconds replyWait)
    : m_input(input)
    , m_output(output)
    , m_stop(stop)
    , m_replyWait(replyWait)
{
}

bool CallerPipe::waitFor(int descriptor, short events, const struct timespec *wait)
{
    for (;;) {
        if (StopSignals::requested())
            return false;
        struct pollfd ready {
            descriptor, events, 0
        };
        // ppoll sets the signal mask and begins to wait in one step, so no signal can slip in
        // between. An interrupted wait goes round again, where the stop is looked at first.
        const int count = ::ppoll(&ready, 1, wait, &m_stop.waitMask());
        if (count > 0)
            return true;
        if (count == 0 || errno != EINTR)
            return false;
    }
}

CallerPipe::Outcome CallerPipe::next(std::string &line)
{
    char block[4096];
    for (;;) {
        // One read can bring several lines, so the buffer is asked before the pipe: waiting first
        // could stall on a request already here.
        switch (m_buffer.take(line)) {
        case Protocol::LineBuffer::Outcome::Line:
            return Outcome::Line;
        case Protocol::LineBuffer::Outcome::TooLong:
            return Outcome::TooLong;
        case Protocol::LineBuffer::Outcome::NeedMore:
            break;
        }
        if (!waitFor(m_input, POLLIN, nullptr))
            return StopSignals::requested() ? Outcome::Stopped : Outcome::Failed;
        const ssize_t got = ::read(m_input, block, sizeof block);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return Outcome::Failed;
        // An unfinished last line is dropped with the end of input.
        if (got == 0)
            return Outcome::End;
        m_buffer.append(std::string_view(block, static_cast<std::size_t>(got)));
    }
}

bool CallerPipe::send(std::string_view line)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_replyWait);
    // Whole seconds and the rest are split, as timespec needs: 1500 ms become 1 s and 500,000,000
    // ns.
    const struct timespec wait {
        static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(m_replyWait - seconds).count())
    };
    while (!line.empty()) {
        if (!waitFor(m_output, POLLOUT, &wait))
            return false;
        // A pipe that polls writable takes this much without waiting, so that a caller who takes no
        // reply cannot hold the recorder in a write.
        const ssize_t written = ::write(m_output, line.data(), std::min<std::size_t>(line.size(), PIPE_BUF));
        if (written < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (written <= 0)
            return false;
        // A write may take only part of the line; the rest gets a fresh wait.
        line.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace ExamRecorder
