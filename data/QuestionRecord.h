#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ExamData {

inline constexpr std::size_t AnswerCount = 4;

// One multiple-choice question of the bank. Texts are UTF-8 in memory.
struct QuestionRecord {
    std::string questionText;
    std::array<std::string, AnswerCount> answerText; // answers 1 to 4, in the order they are offered
    std::uint8_t correctAnswer = 0;                  // 0-based: answer correctAnswer + 1 is the right one

    bool operator==(const QuestionRecord &) const = default;
};

// The largest number of questions a bank holds (its count is a signed 16-bit value).
inline constexpr int MaxQuestionCount = 32767;

// The longest text, in bytes of the code page, that the bank file holds (its lengths are signed
// 16-bit values).
inline constexpr std::size_t MaxQuestionTextLength = 32767;

} // namespace ExamData
