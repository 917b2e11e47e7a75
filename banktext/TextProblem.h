#pragma once

#include "QuestionRecord.h"

#include <string>
#include <string_view>
#include <vector>

// What reading a text form of the bank found: the questions it could take and every problem,
// each with the 1-based line where it lies.
namespace BankText {

enum class ProblemKind {
    Error,       // the text is wrong: nothing may be imported while there is one
    Unsupported, // a question of a kind the bank cannot hold; it can be left out
};

struct Problem {
    int Line = 0;
    ProblemKind Kind = ProblemKind::Error;
    std::string Text;

    // "line 12: the question has 3 answers instead of 4"
    std::string Describe() const;
};

struct ReadResult {
    std::vector<ExamData::QuestionRecord> Questions;
    std::vector<Problem> Problems;

    bool HasErrors() const;
};

// Checks that `text` can be stored in the bank file as it is: every character in the file's code
// page, and short enough for a text of the file. Adds an error at `line` when not.
void CheckStorable(std::string_view text, int line, std::vector<Problem> &problems);

// A text that starts with a UTF-8 byte-order mark, as some editors write it, without the mark.
std::string_view WithoutByteOrderMark(std::string_view text);

} // namespace BankText
