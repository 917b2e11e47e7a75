#pragma once

#include "QuestionRecord.h"
#include "TextProblem.h"

#include <string>
#include <string_view>
#include <vector>

// GIFT, the text form in which quiz tools exchange questions. The bank holds its multiple-choice
// questions with four answers of which one is right:
//
//   ::Title:: Question text {=right answer ~wrong ~wrong ~wrong}
//
// Questions are separated by blank lines; lines starting with "//" are comments, "$CATEGORY:"
// lines are skipped, a title is optional and not kept, "[plain]" and "[moodle]" before the text
// are dropped. "\~ \= \# \{ \} \: \\" stand for the character after the backslash, "\n" for a
// line break and "\r" for a carriage return; texts lose the blanks around them, but a blank after
// a backslash stays, as do "/ $ [ % >" after one.
namespace Gift {

// The questions that the bank can hold, in order. Every other question (true-false, short
// answer, matching, numerical, essay, a description, missing word, answers with feedback or
// weights, HTML or Markdown, not exactly four answers with one right) is an Unsupported problem
// at the line where it starts; a question the text breaks, or a text the bank file cannot hold,
// is an Error.
BankText::ReadResult parseGift(std::string_view text);

// The bank as GIFT, one question after the other with a blank line between them, the answers in
// bank order with "=" before the right one. parseGift reads it back as the same bank, every
// character of every text kept.
std::string writeGift(const std::vector<ExamData::QuestionRecord> &bank);

} // namespace Gift
