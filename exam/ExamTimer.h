#pragma once

#include <cstdint>

namespace ExamEngine {

// The exam's time without its pauses, on a monotonic millisecond count: it runs while a question
// is on screen and stands while the correct answer is shown and from the summary on.
class ExamTimer {
public:
    void start(std::int64_t now);
    void stand(std::int64_t now);
    void resume(std::int64_t now);
    // Stands at `elapsed`, as another clock has timed it (the exam recorder's).
    void standAt(std::int64_t elapsed);

    bool runs() const { return m_runs; }
    std::int64_t elapsed(std::int64_t now) const;

    // Milliseconds as the results file keeps them: a signed 32-bit count; a longer exam keeps the
    // largest.
    static std::int32_t stored(std::int64_t milliseconds);

private:
    bool m_runs = false;
    // While it runs, the count at which the exam would have started had it never stood; while it
    // stands, the time so far.
    std::int64_t m_mark = 0;
};

} // namespace ExamEngine
