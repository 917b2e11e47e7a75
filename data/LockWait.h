#pragma once

#include <chrono>
#include <functional>

namespace ExamData {

// How an operation that changes the results file waits while another program holds the file's
// lock: it tries again at growing intervals of at most Interval until Limit has passed, calls
// WhileWaiting between tries (a window paints there), and then gives up with FileInUseError.
struct LockWait {
    std::chrono::milliseconds Limit = std::chrono::seconds(5);
    std::chrono::milliseconds Interval = std::chrono::milliseconds(10);
    std::function<void()> WhileWaiting;
};

// The wait of every lock this process takes from now on.
void SetLockWait(LockWait wait);

} // namespace ExamData

namespace ExamData::Detail {

const LockWait &CurrentLockWait();

} // namespace ExamData::Detail
