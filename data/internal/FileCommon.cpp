#include "File.h"

#include "DataFileError.h"
#include "LockWait.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

// What the file layer does alike on every system.
namespace ExamData::Detail {

namespace {

// Windows takes both slashes; the suite writes '/', as Qt does.
#ifdef _WIN32
constexpr bool WindowsPaths = true;
#else
constexpr bool WindowsPaths = false;
#endif

} // namespace

Mapping::Mapping(const char *start, std::size_t size)
    : m_start(start)
    , m_size(size)
{
}

Mapping::Mapping(Mapping &&other) noexcept
    : m_start(std::exchange(other.m_start, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

std::string File::readStart(std::size_t count)
{
    std::string bytes(count, '\0');
    bytes.resize(readAt(0, bytes.data(), count));
    return bytes;
}

void File::lock()
{
    // Polled rather than waited for in the system, so that a program holding the lock for good
    // costs a bounded wait, and the caller's window keeps painting meanwhile.
    using Clock = std::chrono::steady_clock;
    const LockWait &wait = currentLockWait();
    const Clock::time_point deadline = Clock::now() + wait.limit;
    std::chrono::milliseconds pause(1);
    while (!tryLock()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            throw FileInUseError(m_path);
        if (wait.whileWaiting)
            wait.whileWaiting();
        std::this_thread::sleep_for(std::min<Clock::duration>({pause, wait.interval, deadline - now}));
        pause = std::min(pause * 2, wait.interval);
    }
}

std::string joinPath(const std::string &folder, const char *name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/' || (WindowsPaths && folder.back() == '\\'))
        return folder + name;
    return folder + '/' + name;
}

} // namespace ExamData::Detail
