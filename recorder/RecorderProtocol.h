#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How Questionnaire and the exam recorder speak over a pipe: one message per line, its fields
// apart by tabs, the first field naming the message. Inside a field a backslash, a tab and a line
// end are written as \\, \t and \n, so a field holds any text. Lines are bounded: a reader never
// keeps more than its limit of a line that has not ended.
namespace ExamRecorder::Protocol {

// The longest line the recorder takes from its caller: sign-in texts are short.
inline constexpr std::size_t MaxRequestSize = 4096;
// The longest line the caller takes from the recorder: a question of five texts of 32767
// characters, each of up to three bytes and each byte written at most twice.
inline constexpr std::size_t MaxReplySize = 5 * 32767 * 3 * 2 + 256;

using Message = std::vector<std::string>;

// What the caller asks. The finish date is the installation's, never the caller's.
inline constexpr const char *Begin = "begin";       // number, first name, last name
inline constexpr const char *Answer = "answer";     // question position, chosen answer 0 to 3
inline constexpr const char *Continue = "continue"; // question position
inline constexpr const char *Record = "record";

// What the recorder answers.
inline constexpr const char *Question = "question";        // position, count, question text, four answers
inline constexpr const char *Wrong = "wrong";              // correct answer 0 to 3, exam time so far (ms)
inline constexpr const char *Summary = "summary";          // exam time (ms)
inline constexpr const char *Recorded = "recorded";        // finish date
inline constexpr const char *NotBegun = "not-begun";       // the box to correct (Boxes), the refusal
inline constexpr const char *NotRecorded = "not-recorded"; // the reason, without its full stop
inline constexpr const char *Refused = "refused";          // why the request does not fit the exam

// The sign-in box a NotBegun reply names, in the order of Refusal::Box.
inline constexpr const char *Boxes[] = {"none", "number", "first-name", "last-name"};

// The line for `message`, with its line end.
std::string encode(const Message &message);

// The fields of one line without its line end; std::nullopt when an escape is not one of the three.
std::optional<Message> decode(std::string_view line);

// Collects bytes as they arrive and hands out whole lines.
class LineBuffer {
public:
    explicit LineBuffer(std::size_t limit);

    enum class Outcome { Line, NeedMore, TooLong };
    void append(std::string_view bytes);
    // The next whole line, without its line end, into `line`. TooLong once the buffer holds more
    // than the limit without a line end; the buffer is then of no further use.
    Outcome take(std::string &line);

private:
    std::size_t m_limit;
    std::string m_pending;
    std::size_t m_start = 0;
};

// A decimal number from a field: digits only, within [low, high].
std::optional<long long> number(const std::string &field, long long low, long long high);

} // namespace ExamRecorder::Protocol
