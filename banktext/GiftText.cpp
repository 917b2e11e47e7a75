#include "GiftText.h"

#include "HtmlText.h"

#include <array>
#include <charconv>
#include <optional>

namespace Gift {

namespace {

using BankText::ProblemKind;

constexpr std::string_view Blanks = " \t\r\n";
constexpr std::string_view Escapable = "~=#{}:\\";
// What else a backslash keeps as it is: what the export escapes only where it would otherwise be
// read as something else (a blank around a text, a comment, a category or a format at the start
// of a question, weights at the start of an answer, the arrow of a matching question).
constexpr std::string_view KeptAfterBackslash = " \t/$[%>";

bool isEscapedAt(std::string_view text, std::size_t at)
{
    std::size_t backslashes = 0;
    while (at > backslashes && text[at - backslashes - 1] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// Without the blanks around it; a blank after a backslash stays.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(Blanks);
    if (last + 1 < text.size() && text[last] == '\\' && (text[last + 1] == ' ' || text[last + 1] == '\t')
        && !isEscapedAt(text, last))
        ++last;
    return text.substr(first, last - first + 1);
}

// Where `wanted` first stands in `text` from `from` on, not after a backslash.
std::size_t findUnescaped(std::string_view text, std::string_view wanted, std::size_t from = 0)
{
    for (std::size_t at = from; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text.substr(at, wanted.size()) == wanted)
            return at;
    }
    return std::string_view::npos;
}

// Where the first of `characters` stands in `text` from `from` on, not after a backslash.
std::size_t findUnescapedAny(std::string_view text, std::string_view characters, std::size_t from)
{
    for (std::size_t at = from; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (characters.find(text[at]) != std::string_view::npos)
            return at;
    }
    return std::string_view::npos;
}

// The text a GIFT text stands for; line breaks of the file become blanks, and a backslash before
// any other character stays.
std::string unescaped(std::string_view text)
{
    std::string out;
    text = trimmed(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        const bool kept = next != '\0'
                          && (Escapable.find(next) != std::string_view::npos
                              || KeptAfterBackslash.find(next) != std::string_view::npos);
        if (character == '\\' && (next == 'n' || next == 'r' || kept)) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
            ++at;
        } else {
            out += character == '\n' || character == '\r' ? ' ' : character;
        }
    }
    return out;
}

// What a text's first character is read as where it starts a question's line or an answer.
enum class Place { Question, Answer };

bool needsEscapeAtStart(std::string_view text, Place place)
{
    if (place == Place::Answer)
        return text.starts_with('%');
    return text.starts_with("//") || text.starts_with('$') || text.starts_with('[');
}

// The text as GIFT writes it, to be read back as exactly this text: every character but a line
// break and a carriage return stays on its line as it is.
std::string escaped(const std::string &text, Place place)
{
    std::string out;
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        const bool blankAround = (character == ' ' || character == '\t')
                                 && (at < first || at > last || first == std::string::npos);
        if (Escapable.find(character) != std::string_view::npos || blankAround
            || (at == 0 && needsEscapeAtStart(text, place))
            || (character == '>' && at > 0 && text[at - 1] == '-')) {
            out += '\\';
            out += character;
        } else if (character == '\n') {
            out += "\\n";
        } else if (character == '\r') {
            out += "\\r";
        } else {
            out += character;
        }
    }
    return out;
}

struct Block {
    int line = 0;
    std::string text;
};

struct Blocks {
    std::vector<Block> questions;
    std::size_t categoryLines = 0;
};

// The questions of the file: runs of lines between blank lines, without comments and categories.
Blocks blocks(std::string_view text)
{
    Blocks blocks;
    std::optional<Block> block;
    int lineNumber = 1;
    for (std::size_t start = 0; start <= text.size(); ++lineNumber) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        start = end + 1;
        const std::string_view content = trimmed(line);
        if (content.starts_with("$CATEGORY:"))
            ++blocks.categoryLines;
        if (content.starts_with("//") || content.starts_with("$CATEGORY:"))
            continue;
        if (content.empty()) {
            if (block)
                blocks.questions.push_back(std::move(*block));
            block.reset();
            continue;
        }
        if (!block)
            block = Block{lineNumber, {}};
        else
            block->text += '\n';
        block->text += line;
    }
    if (block)
        blocks.questions.push_back(std::move(*block));
    return blocks;
}

// What a question the bank takes may lose on the way; each is counted once per question.
enum class Loss { Title, Feedback, FormatMarker, Html, Count };

struct Losses {
    std::array<std::size_t, static_cast<std::size_t>(Loss::Count)> questions{};

    std::size_t &operator[](Loss loss) { return questions[static_cast<std::size_t>(loss)]; }
};

// How the texts of a question are written, named by the marker before its text.
enum class TextFormat { Plain, Html };

// An answer's weight in percent, as "%50%" before its text gives it.
std::optional<double> weightOf(std::string_view percent)
{
    double weight = 0;
    const auto [end, error] = std::from_chars(percent.data(), percent.data() + percent.size(), weight);
    if (percent.empty() || error != std::errc() || end != percent.data() + percent.size())
        return std::nullopt;
    return weight;
}

class QuestionReader {
public:
    QuestionReader(const Block &block, BankText::ReadResult &result, Losses &losses)
        : m_line(block.line)
        , m_result(result)
    {
        if (read(block.text)) {
            for (std::size_t loss = 0; loss < m_losses.size(); ++loss)
                losses.questions[loss] += m_losses[loss] ? 1 : 0;
        }
    }

private:
    bool read(std::string_view text)
    {
        text = trimmed(text);
        if (text.starts_with("::")) {
            const std::size_t end = findUnescaped(text, "::", 2);
            if (end == std::string_view::npos)
                return problem(ProblemKind::Error, "the title's \"::\" is never closed");
            text = trimmed(text.substr(end + 2));
            lose(Loss::Title);
        }
        readFormat(text);
        const std::size_t open = findUnescaped(text, "{");
        if (open == std::string_view::npos)
            return problem(ProblemKind::Unsupported, "a description without answers");
        const std::size_t close = findUnescaped(text, "}", open + 1);
        if (close == std::string_view::npos)
            return problem(ProblemKind::Error, "the answers' \"{\" is never closed");
        const std::string_view body = trimmed(text.substr(open + 1, close - open - 1));
        // A numerical answer is one whatever text stands around it.
        if (body.starts_with('#'))
            return problem(ProblemKind::Unsupported, "a numerical question");
        if (!trimmed(text.substr(close + 1)).empty())
            return problem(ProblemKind::Unsupported, "text after the answers (a missing-word question)");
        return readAnswers(shown(text.substr(0, open)), body);
    }

    // Takes the format marker off the question's text; the answers are written in the same format.
    void readFormat(std::string_view &text)
    {
        for (const std::string_view marker : {"[plain]", "[moodle]", "[markdown]", "[html]"}) {
            if (text.starts_with(marker)) {
                text = trimmed(text.substr(marker.size()));
                m_format = marker == "[html]" ? TextFormat::Html : TextFormat::Plain;
                lose(marker == "[html]" ? Loss::Html : Loss::FormatMarker);
                return;
            }
        }
    }

    // The text as the exam shows it.
    std::string shown(std::string_view text) const
    {
        return m_format == TextFormat::Html ? BankText::plainTextOfHtml(unescaped(text)) : unescaped(text);
    }

    // The answers without the question's feedback ("####..." after them).
    std::string_view withoutGeneralFeedback(std::string_view body)
    {
        const std::size_t feedback = findUnescaped(body, "####");
        if (feedback == std::string_view::npos)
            return body;
        lose(Loss::Feedback);
        return trimmed(body.substr(0, feedback));
    }

    bool readAnswers(std::string question, std::string_view body)
    {
        if (body.empty())
            return problem(ProblemKind::Unsupported, "an essay question");
        body = withoutGeneralFeedback(body);
        if (body.empty() || (body.front() != '=' && body.front() != '~'))
            return problem(ProblemKind::Unsupported, "a true-false question or one of another kind");
        if (findUnescaped(body, "->") != std::string_view::npos)
            return problem(ProblemKind::Unsupported, "a matching question");

        ExamData::QuestionRecord record;
        record.questionText = std::move(question);
        std::size_t answers = 0;
        int right = 0;
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t next = std::min(findUnescapedAny(body, "=~", at + 1), body.size());
            std::string_view answer = trimmed(body.substr(at + 1, next - at - 1));
            bool isRight = body[at] == '=';
            if (!readWeight(answer, isRight))
                return false;
            if (isRight) {
                ++right;
                record.correctAnswer = static_cast<std::uint8_t>(answers);
            }
            if (answers < record.answerText.size())
                record.answerText[answers] = shown(withoutFeedback(answer));
            ++answers;
            at = next;
        }
        if (answers != record.answerText.size() || right != 1)
            return problem(ProblemKind::Unsupported, "a question with " + BankText::counted(answers, "answer")
                                                         + " and " + std::to_string(right)
                                                         + " right; the bank holds 4 answers with 1 right");
        const std::size_t problems = m_result.problems.size();
        BankText::checkStorable(record.questionText, m_line, m_result.problems);
        for (const std::string &answer : record.answerText)
            BankText::checkStorable(answer, m_line, m_result.problems);
        if (m_result.problems.size() != problems)
            return false;
        m_result.questions.push_back(std::move(record));
        return true;
    }

    // Takes a weight ("%100%", "%0%") off the answer. A full weight makes the answer the right
    // one, none a wrong one; a share in between, or a penalty, the bank cannot count.
    bool readWeight(std::string_view &answer, bool &isRight)
    {
        if (!answer.starts_with('%'))
            return true;
        const std::size_t end = answer.find('%', 1);
        const std::optional<double> weight =
            end == std::string_view::npos ? std::nullopt : weightOf(answer.substr(1, end - 1));
        if (!weight)
            return problem(ProblemKind::Error, "an answer's weight is not a number between two \"%\"");
        if (*weight != 100 && *weight != 0)
            return problem(ProblemKind::Unsupported, "an answer weighted "
                                                         + std::string(answer.substr(0, end + 1))
                                                         + "; the bank counts an answer as right or wrong");
        isRight = *weight == 100;
        answer = trimmed(answer.substr(end + 1));
        return true;
    }

    // The answer without its feedback ("#..." after it).
    std::string_view withoutFeedback(std::string_view answer)
    {
        const std::size_t feedback = findUnescaped(answer, "#");
        if (feedback == std::string_view::npos)
            return answer;
        lose(Loss::Feedback);
        return answer.substr(0, feedback);
    }

    void lose(Loss loss) { m_losses[static_cast<std::size_t>(loss)] = true; }

    bool problem(ProblemKind kind, std::string text)
    {
        m_result.problems.push_back({m_line, kind, std::move(text)});
        return false;
    }

    const int m_line;
    BankText::ReadResult &m_result;
    TextFormat m_format = TextFormat::Plain;
    std::array<bool, static_cast<std::size_t>(Loss::Count)> m_losses{};
};

std::vector<std::string> droppedTexts(Losses &losses, std::size_t categoryLines)
{
    std::vector<std::string> texts;
    const auto add = [&](Loss loss, const std::string &what) {
        if (losses[loss] > 0)
            texts.push_back(what + BankText::counted(losses[loss], "question"));
    };
    add(Loss::Feedback, "feedback dropped from ");
    add(Loss::Title, "titles dropped from ");
    add(Loss::FormatMarker, "format markers dropped from ");
    add(Loss::Html, "HTML turned into plain text in ");
    if (categoryLines > 0)
        texts.push_back(BankText::counted(categoryLines, "category line") + " skipped");
    return texts;
}

} // namespace

BankText::ReadResult parseGift(std::string_view text)
{
    BankText::ReadResult result;
    text = BankText::withoutByteOrderMark(text);
    if (!BankText::checkUtf8(text, result.problems))
        return result;
    const Blocks found = blocks(text);
    Losses losses;
    for (const Block &block : found.questions)
        QuestionReader(block, result, losses);
    result.dropped = droppedTexts(losses, found.categoryLines);
    return result;
}

std::string writeGift(const std::vector<ExamData::QuestionRecord> &bank)
{
    std::string out;
    for (const ExamData::QuestionRecord &question : bank) {
        if (!out.empty())
            out += '\n';
        out += escaped(question.questionText, Place::Question) + " {\n";
        for (std::size_t index = 0; index < question.answerText.size(); ++index)
            out += (index == question.correctAnswer ? "=" : "~")
                   + escaped(question.answerText[index], Place::Answer) + '\n';
        out += "}\n";
    }
    return out;
}

} // namespace Gift
