#pragma once

#include "QuestionRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of questions.dat. `path` only names the file in errors.
namespace ExamData::Detail {

// The largest file the format allows: a full count of questions whose five texts all have the
// largest length. A larger file is damaged whatever it holds.
inline constexpr std::uint64_t MaxQuestionBankFileSize = 2 + 32767ULL * (1 + 5 * (2 + 32767ULL));

// The file's bytes from offset 0 on, as far as a walk over its questions has come: the first
// `end` bytes where the file has them (fewer only where it ends), or more.
using BytesUpTo = std::function<std::string_view(std::uint64_t end)>;

// Where each question starts, then where the last one ends. Every length is checked: throws
// DamagedFileError at the first byte that does not fit the format. The bytes are asked for as
// the questions need them, so bytes after the last question are never asked for.
std::vector<std::uint64_t> indexQuestionBank(const BytesUpTo &bytesUpTo, const std::string &path);
std::vector<std::uint64_t> indexQuestionBank(std::string_view bytes, const std::string &path);

// The question whose bytes (from its first length to its correctAnswer byte) indexQuestionBank
// found; `index` is its position.
QuestionRecord decodeQuestion(std::string_view record, std::size_t index, const std::string &path);

// Appends the question's bytes. Throws QuestionBankTooLargeError when one of its texts does not
// fit the format; `index` is its position, for the message.
void appendQuestion(std::string &bytes, const QuestionRecord &question, std::size_t index,
                    const std::string &path);

// Throws QuestionBankTooLargeError when a bank of `count` questions does not fit the format.
void checkQuestionCount(std::size_t count, const std::string &path);

// The size of the question's bytes when every text is ASCII, and more than enough otherwise:
// a character never takes fewer bytes in UTF-8 than in the code page.
std::size_t encodedSizeAtMost(const QuestionRecord &question);

} // namespace ExamData::Detail
