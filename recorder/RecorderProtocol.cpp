/*
 * Turns messages into lines and back, cuts incoming bytes into lines and reads numbers from
 * fields. encode escapes tabs, newlines and backslashes inside fields, so that a raw tab always
 * parts two fields and a raw newline always ends the message; decode undoes this.
 */
#include "RecorderProtocol.h"

#include <charconv>

namespace ExamRecorder::Protocol {

std::string encode(const Message &message)
{
    std::string line;
    for (std::size_t index = 0; index < message.size(); ++index) {
        if (index > 0)
            line += '\t';
        for (const char c : message[index]) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            default:
                line += c;
            }
        }
    }
    line += '\n';
    return line;
}

std::optional<Message> decode(std::string_view line)
{
    // Starting with one field makes an empty line a message with one empty field, not an empty
    // message.
    Message message(1);
    for (std::size_t index = 0; index < line.size(); ++index) {
        const char c = line[index];
        if (c == '\t') {
            message.emplace_back();
            continue;
        }
        if (c != '\\') {
            message.back() += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so the whole line is unreadable.
        if (++index == line.size())
            return std::nullopt;
        switch (line[index]) {
        case '\\':
            message.back() += '\\';
            break;
        case 't':
            message.back() += '\t';
            break;
        case 'n':
            message.back() += '\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return message;
}

LineBuffer::LineBuffer(std::size_t limit)
    : m_limit(limit)
{
}

void LineBuffer::append(std::string_view bytes)
{
    // Lines already taken are erased only here, once for all of them, not at each take.
    if (m_start > 0) {
        m_pending.erase(0, m_start);
        m_start = 0;
    }
    m_pending.append(bytes);
}

LineBuffer::Outcome LineBuffer::take(std::string &line)
{
    const std::size_t end = m_pending.find('\n', m_start);
    // An unfinished line over the limit is reported at once, not stored until its newline comes:
    // with a limit of 10, 10 bytes need more and 11 are too long.
    if (end == std::string::npos)
        return m_pending.size() - m_start > m_limit ? Outcome::TooLong : Outcome::NeedMore;
    if (end - m_start > m_limit)
        return Outcome::TooLong;
    line.assign(m_pending, m_start, end - m_start);
    m_start = end + 1;
    return Outcome::Line;
}

std::optional<long long> number(const std::string &field, long long low, long long high)
{
    // 18 digits fit in a long long, so the conversion below cannot overflow.
    if (field.empty() || field.size() > 18 || field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    long long value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace ExamRecorder::Protocol
