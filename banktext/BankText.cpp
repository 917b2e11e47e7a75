/*
 * Turns the line-based text form of a question bank into records and back. parseBankText drops a
 * byte order mark, checks the encoding of the whole text and then hands it to a Reader, which
 * walks the lines with at most one question open. The next question line or the end of the text
 * closes that question, and only then is its number of answers judged. Problems are collected
 * rather than thrown, so one pass can report several; readBankText turns the first of them into an
 * exception.
 */
#include "BankText.h"

#include <iterator>
#include <optional>
#include <sstream>

namespace BankText {

namespace {

// The messages in addAnswer and finish spell out the 4 as text, and answers are stored at indexes
// below this count, so a change must cover those messages and the record too.
constexpr std::size_t AnswerCount = 4;

struct PendingQuestion {
    ExamData::QuestionRecord record;
    int line = 0;
    // Both the number of answers read so far and the index at which the next one is stored.
    std::size_t answers = 0;
    bool hasCorrectAnswer = false;
};

class Reader {
public:
    // The result is moved out at the end, so a Reader serves for one text.
    ReadResult read(std::string_view text)
    {
        int lineNumber = 1;
        for (std::size_t start = 0; start <= text.size(); ++lineNumber) {
            // Without a further line break, end becomes the text's size and start then lies one
            // past it, which ends the loop.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            readLine(trimmedRight(text.substr(start, end - start)), lineNumber);
            start = end + 1;
        }
        if (m_question)
            finish();
        return std::move(m_result);
    }

private:
    static std::string_view trimmedRight(std::string_view text)
    {
        const auto end = text.find_last_not_of(" \t\r");
        return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    }

    void readLine(std::string_view line, int lineNumber)
    {
        if (line.empty() || line.front() == '#')
            return;
        // The end of the line is already trimmed, so a "Q: " without text arrives as "Q:" and
        // needs its own test. Blanks at the front stay, so " Q: x" is an error.
        if (line == "Q:" || line.starts_with("Q: ")) {
            if (m_question)
                finish();
            m_question = PendingQuestion{};
            m_question->line = lineNumber;
            m_question->record.questionText = fieldText(line, 2, lineNumber);
        } else if (line == "+" || line == "-" || line.starts_with("+ ") || line.starts_with("- ")) {
            addAnswer(line, lineNumber);
        } else {
            error(lineNumber, "the line starts with neither \"Q: \", \"+ \", \"- \" nor \"#\"");
        }
    }

    // The text after a line's marker and the blank that follows it.
    std::string fieldText(std::string_view line, std::size_t markerLength, int lineNumber)
    {
        const std::string text(line.size() > markerLength ? line.substr(markerLength + 1)
                                                          : std::string_view());
        checkStorable(text, lineNumber, m_result.problems);
        return text;
    }

    void addAnswer(std::string_view line, int lineNumber)
    {
        if (!m_question) {
            error(lineNumber, "an answer comes before the first question");
            return;
        }
        // Returning here keeps the index within the four answers. The count stays at 4, so finish
        // still adds the question to the result, next to the reported problem.
        if (m_question->answers == AnswerCount) {
            error(lineNumber, "a fifth answer; a question has 4");
            return;
        }
        if (line.front() == '+') {
            if (m_question->hasCorrectAnswer)
                error(lineNumber, "a second answer marked \"+\"; only one is correct");
            // The count is not yet raised, so a "+" on the third answer gives index 2. A later "+"
            // replaces an earlier one.
            m_question->record.correctAnswer = static_cast<std::uint8_t>(m_question->answers);
            m_question->hasCorrectAnswer = true;
        }
        m_question->record.answerText[m_question->answers++] = fieldText(line, 1, lineNumber);
    }

    void finish()
    {
        // This error carries the question's line but follows those of its answers, so problems
        // stand in the order found, not by line number.
        if (m_question->answers != AnswerCount)
            error(m_question->line,
                  "the question has " + counted(m_question->answers, "answer") + " instead of 4");
        else if (!m_question->hasCorrectAnswer)
            error(m_question->line, "the question has no answer marked \"+\" as correct");
        else
            m_result.questions.push_back(std::move(m_question->record));
        m_question.reset();
    }

    void error(int line, std::string text)
    {
        m_result.problems.push_back({line, ProblemKind::Error, std::move(text)});
    }

    ReadResult m_result;
    std::optional<PendingQuestion> m_question;
};

// A text on one line: control characters but the tab become blanks.
std::string oneLine(const std::string &text)
{
    std::string line = text;
    for (char &character : line) {
        const auto byte = static_cast<unsigned char>(character);
        // Bytes from 0x80 up are left alone, which keeps multi-byte UTF-8 characters whole.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            character = ' ';
    }
    return line;
}

void writeField(std::string &out, std::string_view marker, const std::string &text)
{
    out += marker;
    if (!text.empty()) {
        out += ' ';
        out += oneLine(text);
    }
    out += '\n';
}

} // namespace

BankTextError::BankTextError(int line, const std::string &problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem)
    , m_line(line)
{
}

ReadResult parseBankText(std::string_view text)
{
    text = withoutByteOrderMark(text);
    ReadResult unreadable;
    if (!checkUtf8(text, unreadable.problems))
        return unreadable;
    return Reader().read(text);
}

std::vector<ExamData::QuestionRecord> readBankText(std::istream &text)
{
    const std::string whole{std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>()};
    ReadResult result = parseBankText(whole);
    if (!result.problems.empty())
        throw BankTextError(result.problems.front().line, result.problems.front().text);
    return std::move(result.questions);
}

std::string writeBankText(const std::vector<ExamData::QuestionRecord> &bank)
{
    std::string out;
    for (const ExamData::QuestionRecord &question : bank) {
        if (!out.empty())
            out += '\n';
        writeField(out, "Q:", question.questionText);
        for (std::size_t index = 0; index < question.answerText.size(); ++index)
            writeField(out, index == question.correctAnswer ? "+" : "-", question.answerText[index]);
    }
    return out;
}

} // namespace BankText
