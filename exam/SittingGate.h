#pragma once

#include "Refusals.h"

#include <optional>

namespace ExamEngine {

// What one caller's sittings must keep to beyond the exam's own checks: the exam recorder's limits
// per caller. A sitting asks to be admitted as the last check before its first question.
class SittingGate {
public:
    virtual ~SittingGate() = default;

    // Why the sitting may not begin; nothing when it may: then it counts as begun, and it holds its
    // place until release.
    virtual std::optional<Refusal> admit() = 0;
    // The sitting is stored, or given up.
    virtual void release() = 0;
};

} // namespace ExamEngine
