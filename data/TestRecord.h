#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ExamData {

// One completed exam as stored in the results file. Texts are UTF-8 in memory.
struct TestRecord {
    std::int32_t employeeNumber = 0;
    std::string firstName;
    std::string lastName;
    std::string finishDate;                   // short date text, stored as produced, never parsed
    std::int32_t totalTime = 0;               // milliseconds in the file
    std::vector<std::int16_t> wrongQuestions; // 0-based question positions, ascending

    std::int16_t wrongCount() const { return static_cast<std::int16_t>(wrongQuestions.size()); }

    bool operator==(const TestRecord &) const = default;
};

// The largest number of records the results file holds (its count is a signed 16-bit value).
inline constexpr int MaxTestRecordCount = 32767;

} // namespace ExamData
