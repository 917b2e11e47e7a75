#pragma once

#include "QuestionRecord.h"
#include "TextProblem.h"

#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The readable text form of a question bank, in which the sample bank is kept and which
// Quizsmith imports and exports:
//
//   Q: <question text>
//   + <the correct answer>
//   - <a wrong answer>
//
// Each "Q:" line is followed by exactly four answer lines, in the order they are offered, one of
// them marked "+" and the others "-". A marker alone stands for an empty text. Blank lines and
// lines starting with "#" are skipped; blanks at the end of a line and a carriage return are
// dropped. The text is UTF-8 and holds only characters of the data files' code page
// (Windows-1252).
namespace BankText {

// A line that breaks the form; Line() is its 1-based number.
class BankTextError : public std::runtime_error {
public:
    BankTextError(int line, const std::string &problem);
    int line() const { return m_line; }

private:
    int m_line;
};

// The questions of the text, in order, and every line that breaks the form.
ReadResult parseBankText(std::string_view text);

// The questions of the text, in order. Throws BankTextError at the first line that breaks the
// form, or at the end when the last question is incomplete.
std::vector<ExamData::QuestionRecord> readBankText(std::istream &text);

// The bank in this form, one question after the other with a blank line between them. Reading
// it back gives the same bank for every text without control characters or blanks at its end;
// a line break or other control character (but a tab) in a text is written as a blank, so that
// the form stays readable.
std::string writeBankText(const std::vector<ExamData::QuestionRecord> &bank);

} // namespace BankText
