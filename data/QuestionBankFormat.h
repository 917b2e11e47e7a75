#pragma once

#include "QuestionRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of questions.dat. `path` only names the file in errors.
namespace ExamData::Detail {

// Throws QuestionBankTooLargeError when the bank or one of its texts does not fit the format.
std::string EncodeQuestionBank(const std::vector<QuestionRecord> &bank, const std::string &path);

// Throws DamagedFileError at the first byte that does not fit the format; bytes after the last
// record are ignored.
std::vector<QuestionRecord> DecodeQuestionBank(std::string_view bytes, const std::string &path);

} // namespace ExamData::Detail
