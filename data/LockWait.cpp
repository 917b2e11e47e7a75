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

} // namespace ExamData
