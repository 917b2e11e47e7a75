#pragma once

#include <chrono>
#include <functional>

namespace ExamData {

// How an operation that changes the results file waits while another program holds the file's
// lock: it tries again at growing intervals of at most Interval until Limit has passed, calls
// whileWaiting between tries (a window paints there), and then gives up with FileInUseError.
struct LockWait {
    std::chrono::milliseconds limit = std::chrono::seconds(5);
    std::chrono::milliseconds interval = std::chrono::milliseconds(10);
    std::function<void()> whileWaiting;
};

// The wait of every lock this process takes from now on.
void setLockWait(LockWait wait);

} // namespace ExamData

namespace ExamData::Detail {

const LockWait &currentLockWait();
// When a wait of currentLockWait's limit that starts now ends.
std::chrono::steady_clock::time_point lockWaitDeadline();

} // namespace ExamData::Detail
