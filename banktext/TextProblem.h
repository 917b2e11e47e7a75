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
    int line = 0;
    ProblemKind kind = ProblemKind::Error;
    std::string text;

    // "line 12: the question has 3 answers instead of 4"
    std::string describe() const;
};

struct ReadResult {
    std::vector<ExamData::QuestionRecord> questions;
    std::vector<Problem> problems;
    // What was left out of the questions that were taken, each said once for all of them:
    // "feedback dropped from 12 questions".
    std::vector<std::string> dropped;

    bool hasErrors() const;
};

// Checks that `text` can be stored in the bank file as it is: every character in the file's code
// page, and short enough for a text of the file. Adds an error at `line` when not.
void checkStorable(std::string_view text, int line, std::vector<Problem> &problems);

// Checks that `text` is UTF-8. Adds an error naming the line and the byte where it is not, and
// gives false then.
bool checkUtf8(std::string_view text, std::vector<Problem> &problems);

// A count with its noun in the right number: "1 question", "12 questions".
std::string counted(std::size_t count, std::string_view noun);

// A text that starts with a UTF-8 byte-order mark, as some editors write it, without the mark.
std::string_view withoutByteOrderMark(std::string_view text);

} // namespace BankText
