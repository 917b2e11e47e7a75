#include "LockWait.h"

#include <utility>

namespace ExamData {

namespace {
LockWait &Installed()
{
    static LockWait wait;
    return wait;
}
} // namespace

void SetLockWait(LockWait wait)
{
    Installed() = std::move(wait);
}

const LockWait &Detail::CurrentLockWait()
{
    return Installed();
}

} // namespace ExamData
