#pragma once

#include "QuestionRecord.h"

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

// The readable text form of a question bank, in which the sample bank is kept:
//
//   Q: <question text>
//   + <the correct answer>
//   - <a wrong answer>
//
// Each "Q:" line is followed by exactly four answer lines, in the order they are offered, one of
// them marked "+" and the others "-". Blank lines and lines starting with "#" are skipped.
// The text is UTF-8 and holds only characters of the data files' code page (Windows-1252).
namespace BankText {

// A line that breaks the form; Line() is its 1-based number.
class BankTextError : public std::runtime_error {
public:
    BankTextError(int line, const std::string &problem);
    int Line() const { return line_; }

private:
    int line_;
};

// The questions of the text, in order. Throws BankTextError at the first line that breaks the
// form, or at the end when the last question is incomplete.
std::vector<ExamData::QuestionRecord> ReadBankText(std::istream &text);

} // namespace BankText
