/*
 * Parses the text form of a question bank in one pass, one line at a time. A question stays
 * pending while its answer lines are added, and joins the bank only when the next question or the
 * end of the text shows it is complete. The first broken rule throws, so the caller gets the whole
 * bank or none of it.
 */
#include "BankText.h"

#include "CodePage.h"

#include <optional>
#include <string_view>

namespace BankText {

namespace {

constexpr std::size_t AnswerCount = 4;

struct PendingQuestion {
    ExamData::QuestionRecord Record;
    int Line = 0;
    // Both the number of answers read so far and the index at which the next one is stored.
    std::size_t Answers = 0;
    bool HasCorrectAnswer = false;
};

std::string_view TrimmedRight(std::string_view text)
{
    // Also drops the "\r" that a CRLF file leaves after getline. A marker with no text loses its
    // space too: "Q: " becomes "Q:" and matches no marker.
    const auto end = text.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool IsSkipped(std::string_view line)
{
    return line.empty() || line.front() == '#';
}

// The text after a line's marker; it must be stored unchanged in the bank's code page.
std::string FieldText(std::string_view line, std::size_t markerLength, int lineNumber)
{
    const std::string text(line.substr(markerLength));
    if (text.empty())
        throw BankTextError(lineNumber, "the text after the marker is empty");
    // Converts to the code page and back; a character lost or replaced on the way makes the result
    // differ.
    if (ExamData::CodePage::ToUtf8(ExamData::CodePage::FromUtf8(text)) != text)
        throw BankTextError(lineNumber, "the text holds a character that Windows-1252 cannot store");
    return text;
}

void Finish(const PendingQuestion &question, std::vector<ExamData::QuestionRecord> &bank)
{
    // Reported at the question's own line, because the gap is noticed only later, at the next
    // question or the end.
    if (question.Answers != AnswerCount)
        throw BankTextError(question.Line, "the question has " + std::to_string(question.Answers)
                                               + " answers instead of 4");
    if (!question.HasCorrectAnswer)
        throw BankTextError(question.Line, "the question has no answer marked \"+\" as correct");
    bank.push_back(question.Record);
}

void AddAnswer(std::optional<PendingQuestion> &question, std::string_view line, int lineNumber)
{
    if (!question)
        throw BankTextError(lineNumber, "an answer comes before the first question");
    // Checked before storing, which keeps the index below within the four slots.
    if (question->Answers == AnswerCount)
        throw BankTextError(lineNumber, "a fifth answer; a question has 4");
    const bool correct = line.front() == '+';
    if (correct && question->HasCorrectAnswer)
        throw BankTextError(lineNumber, "a second answer marked \"+\"; only one is correct");
    if (correct) {
        // Zero-based: a "+" on the third answer line stores 2.
        question->Record.CorrectAnswer = static_cast<std::uint8_t>(question->Answers);
        question->HasCorrectAnswer = true;
    }
    question->Record.AnswerText[question->Answers++] = FieldText(line, 2, lineNumber);
}

} // namespace

BankTextError::BankTextError(int line, const std::string &problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem)
    , line_(line)
{
}

std::vector<ExamData::QuestionRecord> ReadBankText(std::istream &text)
{
    std::vector<ExamData::QuestionRecord> bank;
    std::optional<PendingQuestion> question;
    std::string rawLine;
    for (int lineNumber = 1; std::getline(text, rawLine); ++lineNumber) {
        // A view into rawLine, valid only until the next getline; the texts kept are copies.
        const std::string_view line = TrimmedRight(rawLine);
        if (IsSkipped(line))
            continue;
        if (line.starts_with("Q: ")) {
            if (question)
                Finish(*question, bank);
            question = PendingQuestion{};
            question->Line = lineNumber;
            question->Record.QuestionText = FieldText(line, 3, lineNumber);
        } else if (line.starts_with("+ ") || line.starts_with("- ")) {
            AddAnswer(question, line, lineNumber);
        } else {
            throw BankTextError(lineNumber, "the line starts with neither \"Q: \", \"+ \", \"- \" nor \"#\"");
        }
    }
    // No further "Q: " line follows the last question to finish it. A text without questions gives
    // an empty bank.
    if (question)
        Finish(*question, bank);
    return bank;
}

} // namespace BankText
