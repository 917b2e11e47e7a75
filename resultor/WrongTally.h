#pragma once

#include "TestRecord.h"
#include "TestRecordList.h"

#include <QString>

#include <cstdint>
#include <vector>

// How many records answered each question of a bank of `questionCount` questions wrongly,
// indexed by question position. A position the bank does not have (it was shortened since, or
// the record is odd) is not counted.
std::vector<int> buildWrongTally(const std::vector<ExamData::TestRecord> &records, int questionCount);
// The same from the records as the results file holds them.
std::vector<int> buildWrongTally(const ExamData::TestRecordList &records, int questionCount);

// The 1-based numbers of the wrongly answered questions, as "1, 5, 7".
QString wrongQuestionNumbers(const std::vector<std::int16_t> &positions);
