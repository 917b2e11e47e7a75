#pragma once

#include "QuestionRecord.h"
#include "TextProblem.h"

#include <string>
#include <string_view>
#include <vector>

// GIFT, the text form in which quiz tools exchange questions. The bank holds its multiple-choice
// questions with four answers of which one is right:
//
//   ::Title:: [html]Question text {=right answer#feedback ~wrong ~%0%wrong ~wrong ####feedback}
//
// Questions are separated by blank lines; lines starting with "//" are comments. What the bank
// has no place for is left out of a question it can otherwise hold: "$CATEGORY:" lines, the
// title, the feedback of answers and of the question, and the format marker ("[plain]",
// "[moodle]", "[markdown]", "[html]"); HTML becomes the plain text it shows. A weight of 100 %
// marks the right answer and one of 0 % a wrong one. "\~ \= \# \{ \} \: \\" stand for the
// character after the backslash, "\n" for a line break and "\r" for a carriage return; texts lose
// the blanks around them, but a blank after a backslash stays, as do "/ $ [ % >" after one.
namespace Gift {

// The questions that the bank can hold, in order, and what was dropped from them. Every other
// question (true-false, short answer, matching, numerical, essay, a description, missing word,
// partial weights or penalties, not exactly four answers with one right) is an Unsupported
// problem at the line where it starts; a question the text breaks, a text the bank file cannot
// hold, or a file that is not UTF-8, is an Error.
BankText::ReadResult parseGift(std::string_view text);

// The bank as GIFT, one question after the other with a blank line between them, the answers in
// bank order with "=" before the right one. parseGift reads it back as the same bank, every
// character of every text kept.
std::string writeGift(const std::vector<ExamData::QuestionRecord> &bank);

} // namespace Gift
