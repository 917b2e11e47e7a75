#include "TerminationSignals.h"

#include "Handle.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> HandledSignals{SIGTERM, SIGHUP};

// The end of the socket pair that the handler writes to, or -1. An atomic without a lock is one of
// the few things a signal handler may read.
std::atomic<int> signalWriteEnd{-1};

// Only calls that are safe in a signal handler: one byte written, errno as it was. The socket does
// not block, so a burst of signals cannot hang the handler; a byte that finds it full is one more
// of those already waiting.
extern "C" void noteSignal(int number)
{
    const int savedError = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd.load(), &byte, 1);
    errno = savedError;
}

struct SocketPair {
    int ends[2] = {-1, -1};

    SocketPair()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
            ends[0] = ends[1] = -1;
    }
};

} // namespace

struct TerminationSignals::Platform {
    explicit Platform(const SocketPair &pair)
        : readEnd(pair.ends[0])
        , writeEnd(pair.ends[1])
    {
    }

    ExamData::Handle readEnd;
    ExamData::Handle writeEnd;
    std::array<struct sigaction, HandledSignals.size()> previous{};
};

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
    , m_platform(std::make_unique<Platform>(SocketPair()))
{
    if (!m_platform->readEnd) {
        qWarning("SIGTERM and SIGHUP end the program at once: no socket for them (%s)", std::strerror(errno));
        return;
    }
    auto *const notifier = new QSocketNotifier(m_platform->readEnd.get(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (::read(m_platform->readEnd.get(), &number, 1) == 1)
            emit received(number);
    });
    signalWriteEnd = m_platform->writeEnd.get();
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < HandledSignals.size(); ++index)
        ::sigaction(HandledSignals[index], &action, &m_platform->previous[index]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_platform->readEnd)
        return;
    for (std::size_t index = 0; index < HandledSignals.size(); ++index)
        ::sigaction(HandledSignals[index], &m_platform->previous[index], nullptr);
    signalWriteEnd = -1;
}
