/*
 * Hands the data-files library a callback that processes pending events, so repaints run in
 * mid-operation.
 */
#include "PaintingLockWait.h"

#include "LockWait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <utility>

void paintWhileWaitingForLocks()
{
    ExamData::LockWait wait;
    wait.whileWaiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    ExamData::setLockWait(std::move(wait));
}
