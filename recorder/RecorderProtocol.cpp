/*
 * Carries messages as lines of text: fields are separated by tabs and a newline ends the message.
 * Encoding escapes those two characters and the backslash, so a raw tab or newline is always a
 * separator and lines can be split before they are decoded. Reading collects blocks from a
 * descriptor until a whole line is there, with a limit on its length; writing repeats until all
 * bytes are out.
 */
#include "RecorderProtocol.h"

#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace ExamRecorder::Protocol {

std::string encode(const Message &message)
{
    std::string line;
    for (std::size_t index = 0; index < message.size(); ++index) {
        if (index > 0)
            line += '\t';
        // A field holding a tab is sent with a backslash and the letter t in its place, so the
        // other side does not take it for two fields.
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
    // Starts with one field, so an empty line decodes to a message with one empty field and not to
    // an empty message.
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
        // Steps on to the character after the backslash. A line that ends in a lone backslash, or
        // has an unknown letter after one, is rejected as a whole.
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
    // Lines already taken are dropped here, once per block, so that take only has to move m_start
    // and not shift the remaining bytes for every line.
    if (m_start > 0) {
        m_pending.erase(0, m_start);
        m_start = 0;
    }
    m_pending.append(bytes);
}

LineBuffer::Outcome LineBuffer::take(std::string &line)
{
    const std::size_t end = m_pending.find('\n', m_start);
    // The limit does not count the newline: a line of exactly m_limit bytes passes. An unfinished
    // line is refused as soon as it is longer, without waiting for its end. After TooLong nothing
    // is removed, so further calls give TooLong again.
    if (end == std::string::npos)
        return m_pending.size() - m_start > m_limit ? Outcome::TooLong : Outcome::NeedMore;
    if (end - m_start > m_limit)
        return Outcome::TooLong;
    line.assign(m_pending, m_start, end - m_start);
    m_start = end + 1;
    return Outcome::Line;
}

LineReader::LineReader(int descriptor, std::size_t limit)
    : m_descriptor(descriptor)
    , m_buffer(limit)
{
}

LineReader::Outcome LineReader::next(std::string &line)
{
    char block[4096];
    for (;;) {
        // The buffer is asked before the descriptor, because one block can bring several lines.
        // Reading first could wait for input while a complete line is already there.
        switch (m_buffer.take(line)) {
        case LineBuffer::Outcome::Line:
            return Outcome::Line;
        case LineBuffer::Outcome::TooLong:
            return Outcome::TooLong;
        case LineBuffer::Outcome::NeedMore:
            break;
        }
        const ssize_t got = ::read(m_descriptor, block, sizeof block);
        // A signal interrupted the call before any data came, which is no failure, so it is tried
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Outcome::Failed;
        if (got == 0)
            return Outcome::End;
        m_buffer.append(std::string_view(block, static_cast<std::size_t>(got)));
    }
}

bool writeLine(int descriptor, std::string_view line)
{
    while (!line.empty()) {
        const ssize_t written = ::write(descriptor, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // A write may take only part of the bytes, as pipes and sockets do; the loop goes on with
        // the rest.
        line.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<long long> number(const std::string &field, long long low, long long high)
{
    // Signs and spaces are refused, while leading zeros pass: "007" is 7. Eighteen digits always
    // fit in a long long, so the conversion below cannot overflow and its result needs no check.
    if (field.empty() || field.size() > 18 || field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    long long value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace ExamRecorder::Protocol
