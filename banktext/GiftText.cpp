#include "GiftText.h"

#include <optional>

namespace Gift {

namespace {

using BankText::ProblemKind;

constexpr std::string_view Blanks = " \t\r\n";
constexpr std::string_view Escapable = "~=#{}:\\";

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Where `wanted` first stands in `text` from `from` on, not after a backslash.
std::size_t FindUnescaped(std::string_view text, std::string_view wanted, std::size_t from = 0)
{
    for (std::size_t at = from; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text.substr(at, wanted.size()) == wanted)
            return at;
    }
    return std::string_view::npos;
}

// The text a GIFT text stands for; line breaks of the file become blanks, and a backslash before
// any other character stays.
std::string Unescaped(std::string_view text)
{
    std::string out;
    text = Trimmed(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (character == '\\' && (next == 'n' || Escapable.find(next) != std::string_view::npos)) {
            out += next == 'n' ? '\n' : next;
            ++at;
        } else {
            out += character == '\n' || character == '\r' ? ' ' : character;
        }
    }
    return out;
}

std::string Escaped(const std::string &text)
{
    std::string out;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (Escapable.find(character) != std::string_view::npos) {
            out += '\\';
            out += character;
        } else if (character == '\n') {
            out += "\\n";
        } else {
            out += (byte < 0x20 && byte != '\t') || byte == 0x7F ? ' ' : character;
        }
    }
    return out;
}

struct Block {
    int Line = 0;
    std::string Text;
};

// The questions of the file: runs of lines between blank lines, without comments and categories.
std::vector<Block> Blocks(std::string_view text)
{
    std::vector<Block> blocks;
    std::optional<Block> block;
    int lineNumber = 1;
    for (std::size_t start = 0; start <= text.size(); ++lineNumber) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        start = end + 1;
        const std::string_view content = Trimmed(line);
        if (content.starts_with("//") || content.starts_with("$CATEGORY:"))
            continue;
        if (content.empty()) {
            if (block)
                blocks.push_back(std::move(*block));
            block.reset();
            continue;
        }
        if (!block)
            block = Block{lineNumber, {}};
        else
            block->Text += '\n';
        block->Text += line;
    }
    if (block)
        blocks.push_back(std::move(*block));
    return blocks;
}

class QuestionReader {
public:
    QuestionReader(const Block &block, BankText::ReadResult &result)
        : Line(block.Line)
        , Result(result)
    {
        Read(block.Text);
    }

private:
    void Read(std::string_view text)
    {
        text = Trimmed(text);
        if (text.starts_with("::")) {
            const std::size_t end = FindUnescaped(text, "::", 2);
            if (end == std::string_view::npos)
                return Problem(ProblemKind::Error, "the title's \"::\" is never closed");
            text = Trimmed(text.substr(end + 2));
        }
        for (const std::string_view plain : {"[plain]", "[moodle]"}) {
            if (text.starts_with(plain))
                text = text.substr(plain.size());
        }
        if (text.starts_with("[html]") || text.starts_with("[markdown]"))
            return Problem(ProblemKind::Unsupported, "a question in HTML or Markdown");
        const std::size_t open = FindUnescaped(text, "{");
        if (open == std::string_view::npos)
            return Problem(ProblemKind::Unsupported, "a description without answers");
        const std::size_t close = FindUnescaped(text, "}", open + 1);
        if (close == std::string_view::npos)
            return Problem(ProblemKind::Error, "the answers' \"{\" is never closed");
        if (!Trimmed(text.substr(close + 1)).empty())
            return Problem(ProblemKind::Unsupported, "text after the answers (a missing-word question)");
        ReadAnswers(Unescaped(text.substr(0, open)), Trimmed(text.substr(open + 1, close - open - 1)));
    }

    void ReadAnswers(std::string question, std::string_view body)
    {
        if (body.empty())
            return Problem(ProblemKind::Unsupported, "an essay question");
        if (body.front() == '#')
            return Problem(ProblemKind::Unsupported, "a numerical question");
        if (body.front() != '=' && body.front() != '~')
            return Problem(ProblemKind::Unsupported, "a true-false question or one of another kind");
        if (FindUnescaped(body, "#") != std::string_view::npos)
            return Problem(ProblemKind::Unsupported, "answers with feedback");
        if (FindUnescaped(body, "->") != std::string_view::npos)
            return Problem(ProblemKind::Unsupported, "a matching question");

        ExamData::QuestionRecord record;
        record.QuestionText = std::move(question);
        std::size_t answers = 0;
        int right = 0;
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t next = std::min(std::min(FindUnescaped(body, "=", at + 1), FindUnescaped(body, "~", at + 1)),
                                              body.size());
            const std::string_view answer = Trimmed(body.substr(at + 1, next - at - 1));
            if (answer.starts_with('%'))
                return Problem(ProblemKind::Unsupported, "answers with weights");
            if (body[at] == '=') {
                ++right;
                record.CorrectAnswer = static_cast<std::uint8_t>(answers);
            }
            if (answers < record.AnswerText.size())
                record.AnswerText[answers] = Unescaped(answer);
            ++answers;
            at = next;
        }
        if (answers != record.AnswerText.size() || right != 1)
            return Problem(ProblemKind::Unsupported, "a question with " + std::to_string(answers) + " answers and "
                                                         + std::to_string(right)
                                                         + " right; the bank holds 4 answers with 1 right");
        const std::size_t problems = Result.Problems.size();
        BankText::CheckStorable(record.QuestionText, Line, Result.Problems);
        for (const std::string &answer : record.AnswerText)
            BankText::CheckStorable(answer, Line, Result.Problems);
        if (Result.Problems.size() == problems)
            Result.Questions.push_back(std::move(record));
    }

    void Problem(ProblemKind kind, std::string text) { Result.Problems.push_back({Line, kind, std::move(text)}); }

    const int Line;
    BankText::ReadResult &Result;
};

} // namespace

BankText::ReadResult ParseGift(std::string_view text)
{
    BankText::ReadResult result;
    for (const Block &block : Blocks(BankText::WithoutByteOrderMark(text)))
        QuestionReader(block, result);
    return result;
}

std::string WriteGift(const std::vector<ExamData::QuestionRecord> &bank)
{
    std::string out;
    for (const ExamData::QuestionRecord &question : bank) {
        if (!out.empty())
            out += '\n';
        out += Escaped(question.QuestionText) + " {\n";
        for (std::size_t index = 0; index < question.AnswerText.size(); ++index)
            out += (index == question.CorrectAnswer ? "=" : "~") + Escaped(question.AnswerText[index]) + '\n';
        out += "}\n";
    }
    return out;
}

} // namespace Gift
