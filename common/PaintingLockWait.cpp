/*
 * Keeps windows repainting while a lock is waited for; user input stays queued until later.
 */
#include "PaintingLockWait.h"

#include "LockWait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <utility>

void PaintWhileWaitingForLocks()
{
    ExamData::LockWait wait;
    wait.WhileWaiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    ExamData::SetLockWait(std::move(wait));
}
