/*
 * Times an exam with one number, m_mark, whose meaning switches with m_runs between a starting
 * count and a finished duration.
 */
#include "ExamTimer.h"

#include <algorithm>
#include <limits>

namespace ExamEngine {

void ExamTimer::start(std::int64_t now)
{
    m_mark = now;
    m_runs = true;
}

void ExamTimer::stand(std::int64_t now)
{
    if (!m_runs)
        return;
    // Started at 1000 and stood at 5000, the mark becomes 4000; resuming at 9000 makes it 5000, so
    // at 10000 the elapsed time is 5000.
    m_mark = now - m_mark;
    m_runs = false;
}

// The time the clock stood is not exam time.
void ExamTimer::resume(std::int64_t now)
{
    if (m_runs)
        return;
    m_mark = now - m_mark;
    m_runs = true;
}

void ExamTimer::standAt(std::int64_t elapsed)
{
    m_mark = elapsed;
    m_runs = false;
}

std::int64_t ExamTimer::elapsed(std::int64_t now) const
{
    return m_runs ? now - m_mark : m_mark;
}

std::int32_t ExamTimer::stored(std::int64_t milliseconds)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(milliseconds, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace ExamEngine
