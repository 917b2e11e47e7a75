#pragma once

#include <QString>

#include <cstdint>

// The computed texts of the exam screens, each written in one place.

// The progress line, e.g. "Question 3 of 20: 1 answered correctly. - 1:05".
QString progressLineText(int questionNumber, int questionCount, int correctCount,
                         std::int32_t elapsedMilliseconds);
