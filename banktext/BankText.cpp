#include "BankText.h"

#include <iterator>
#include <optional>
#include <sstream>

namespace BankText {

namespace {

constexpr std::size_t AnswerCount = 4;

struct PendingQuestion {
    ExamData::QuestionRecord Record;
    int Line = 0;
    std::size_t Answers = 0;
    bool HasCorrectAnswer = false;
};

class Reader {
public:
    ReadResult Read(std::string_view text)
    {
        int lineNumber = 1;
        for (std::size_t start = 0; start <= text.size(); ++lineNumber) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            ReadLine(TrimmedRight(text.substr(start, end - start)), lineNumber);
            start = end + 1;
        }
        if (Question)
            Finish();
        return std::move(Result);
    }

private:
    static std::string_view TrimmedRight(std::string_view text)
    {
        const auto end = text.find_last_not_of(" \t\r");
        return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    }

    void ReadLine(std::string_view line, int lineNumber)
    {
        if (line.empty() || line.front() == '#')
            return;
        if (line == "Q:" || line.starts_with("Q: ")) {
            if (Question)
                Finish();
            Question = PendingQuestion{};
            Question->Line = lineNumber;
            Question->Record.QuestionText = FieldText(line, 2, lineNumber);
        } else if (line == "+" || line == "-" || line.starts_with("+ ") || line.starts_with("- ")) {
            AddAnswer(line, lineNumber);
        } else {
            Error(lineNumber, "the line starts with neither \"Q: \", \"+ \", \"- \" nor \"#\"");
        }
    }

    // The text after a line's marker and the blank that follows it.
    std::string FieldText(std::string_view line, std::size_t markerLength, int lineNumber)
    {
        const std::string text(line.size() > markerLength ? line.substr(markerLength + 1) : std::string_view());
        CheckStorable(text, lineNumber, Result.Problems);
        return text;
    }

    void AddAnswer(std::string_view line, int lineNumber)
    {
        if (!Question) {
            Error(lineNumber, "an answer comes before the first question");
            return;
        }
        if (Question->Answers == AnswerCount) {
            Error(lineNumber, "a fifth answer; a question has 4");
            return;
        }
        if (line.front() == '+') {
            if (Question->HasCorrectAnswer)
                Error(lineNumber, "a second answer marked \"+\"; only one is correct");
            Question->Record.CorrectAnswer = static_cast<std::uint8_t>(Question->Answers);
            Question->HasCorrectAnswer = true;
        }
        Question->Record.AnswerText[Question->Answers++] = FieldText(line, 1, lineNumber);
    }

    void Finish()
    {
        if (Question->Answers != AnswerCount)
            Error(Question->Line,
                  "the question has " + std::to_string(Question->Answers) + " answers instead of 4");
        else if (!Question->HasCorrectAnswer)
            Error(Question->Line, "the question has no answer marked \"+\" as correct");
        else
            Result.Questions.push_back(std::move(Question->Record));
        Question.reset();
    }

    void Error(int line, std::string text) { Result.Problems.push_back({line, ProblemKind::Error, std::move(text)}); }

    ReadResult Result;
    std::optional<PendingQuestion> Question;
};

// A text on one line: control characters but the tab become blanks.
std::string OneLine(const std::string &text)
{
    std::string line = text;
    for (char &character : line) {
        const auto byte = static_cast<unsigned char>(character);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            character = ' ';
    }
    return line;
}

void WriteField(std::string &out, std::string_view marker, const std::string &text)
{
    out += marker;
    if (!text.empty()) {
        out += ' ';
        out += OneLine(text);
    }
    out += '\n';
}

} // namespace

BankTextError::BankTextError(int line, const std::string &problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem)
    , line_(line)
{
}

ReadResult ParseBankText(std::string_view text)
{
    return Reader().Read(WithoutByteOrderMark(text));
}

std::vector<ExamData::QuestionRecord> ReadBankText(std::istream &text)
{
    const std::string whole{std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>()};
    ReadResult result = ParseBankText(whole);
    if (!result.Problems.empty())
        throw BankTextError(result.Problems.front().Line, result.Problems.front().Text);
    return std::move(result.Questions);
}

std::string WriteBankText(const std::vector<ExamData::QuestionRecord> &bank)
{
    std::string out;
    for (const ExamData::QuestionRecord &question : bank) {
        if (!out.empty())
            out += '\n';
        WriteField(out, "Q:", question.QuestionText);
        for (std::size_t index = 0; index < question.AnswerText.size(); ++index)
            WriteField(out, index == question.CorrectAnswer ? "+" : "-", question.AnswerText[index]);
    }
    return out;
}

} // namespace BankText
