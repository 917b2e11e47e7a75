#include "File.h"

#include "DataFileError.h"
#include "FileStepsHook.h"
#include "LockWait.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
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

File::File(Handle handle, std::string path, bool created)
    : m_handle(std::move(handle))
    , m_path(std::move(path))
    , m_created(created)
{
}

File::File(File &&other) noexcept
    : m_handle(std::move(other.m_handle))
    , m_path(std::move(other.m_path))
    , m_created(other.m_created)
{
}

File::~File()
{
    if (!m_handle)
        return;
    try {
        FileSteps::ask(FileSteps::Step::Close, m_path); // nothing can be reported while unwinding
    } catch (...) {
    }
}

void File::close()
{
    // The descriptor or handle is released even when the step fails, and close is never retried.
    const int refused = FileSteps::ask(FileSteps::Step::Close, m_path);
    const bool closed = m_handle.close();
    if (refused != 0)
        errno = refused;
    if (refused != 0 || !closed)
        throw FileSystemError(m_path, "close", errno);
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
    const Clock::time_point deadline = lockWaitDeadline();
    std::chrono::milliseconds pause(1);
    while (!tryLock()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            // A file server that went away can answer every try as if the lock were held.
            requireReachable();
            throw FileInUseError(m_path);
        }
        if (wait.whileWaiting)
            wait.whileWaiting();
        std::this_thread::sleep_for(std::min<Clock::duration>({pause, wait.interval, deadline - now}));
        pause = std::min(pause * 2, wait.interval);
    }
}

InUseWait::InUseWait(std::string path)
    : m_path(std::move(path))
{
}

void InUseWait::pause()
{
    using Clock = std::chrono::steady_clock;
    const LockWait &wait = currentLockWait();
    const Clock::time_point now = Clock::now();
    if (!m_deadline)
        m_deadline = lockWaitDeadline();
    if (now >= *m_deadline)
        throw FileInUseError(m_path);
    if (wait.whileWaiting)
        wait.whileWaiting();
    std::this_thread::sleep_for(std::min<Clock::duration>(wait.interval, *m_deadline - now));
}

bool waitWhileInUse(const std::string &path, const std::function<bool()> &attempt)
{
    InUseWait inUse(path);
    while (!attempt()) {
        if (errno != EBUSY)
            return false;
        inUse.pause();
    }
    return true;
}

std::string hostNameForFiles()
{
    constexpr std::size_t maxLength = 64;
    std::string host = systemHostName();
    if (host.empty())
        return "unknown-host";
    host.resize(std::min(host.size(), maxLength));
    std::replace_if(
        host.begin(), host.end(),
        [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_' && c != '.';
        },
        '_');
    return host;
}

std::string asidePrefix(const std::string &name)
{
    return name + ".gone.";
}

std::string asideName(const std::string &path)
{
    // A removed file keeps its name while another machine holds it open, so the name of the
    // last one moved aside may still be taken: each gets a number of its own.
    static std::atomic<unsigned long> moves{0};
    return asidePrefix(path) + hostNameForFiles() + '.' + std::to_string(currentProcessId()) + '.'
           + std::to_string(++moves);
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
