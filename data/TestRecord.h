#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ExamData {

// One completed exam as stored in the results file. Texts are UTF-8 in memory.
struct TestRecord {
    std::int32_t EmployeeNumber = 0;
    std::string FirstName;
    std::string LastName;
    std::string FinishDate;                   // short date text, stored as produced, never parsed
    std::int32_t TotalTime = 0;               // milliseconds in the file
    std::vector<std::int16_t> WrongQuestions; // 0-based question positions, ascending

    std::int16_t WrongCount() const { return static_cast<std::int16_t>(WrongQuestions.size()); }

    bool operator==(const TestRecord &) const = default;
};

// The largest number of records the results file holds (its count is a signed 16-bit value).
inline constexpr int MaxTestRecordCount = 32767;

} // namespace ExamData
