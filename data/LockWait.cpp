/*
 * Keeps the process-wide lock wait and derives deadlines from it.
 */
#include "LockWait.h"

#include <utility>

namespace ExamData {

namespace {
LockWait &installed()
{
    static LockWait wait;
    return wait;
}
} // namespace

void setLockWait(LockWait wait)
{
    installed() = std::move(wait);
}

const LockWait &Detail::currentLockWait()
{
    return installed();
}

std::chrono::steady_clock::time_point Detail::lockWaitDeadline()
{
    // The steady clock keeps a deadline unaffected by system time changes.
    return std::chrono::steady_clock::now() + installed().limit;
}

} // namespace ExamData
