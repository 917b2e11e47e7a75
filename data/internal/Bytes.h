#pragma once

#include "DataFileError.h"
#include "LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian fields of the data files, appended to a buffer and parsed from memory.
namespace ExamData::Detail {

inline void appendInt16(std::string &bytes, std::int16_t value)
{
    char field[2];
    putInt16(field, value);
    bytes.append(field, sizeof field);
}

inline void appendInt32(std::string &bytes, std::int32_t value)
{
    char field[4];
    putInt32(field, value);
    bytes.append(field, sizeof field);
}

// Overwrites the 16-bit field at `at`, which is already in the buffer.
inline void storeInt16(std::string &bytes, std::size_t at, std::int16_t value)
{
    putInt16(bytes.data() + at, value);
}

// Reads the items of one file ("question", "record") in order. Every read is checked against
// the bytes left; running out reports the file as damaged at the field that does not fit. A
// reader that reads its file in blocks hands an item over only once the bytes in hand hold it
// whole or the file has no more.
class ByteReader {
public:
    // Reading starts at `start`, behind the count. `base` is the file offset of bytes[0], for
    // the messages, when `bytes` is a block of a larger file.
    ByteReader(std::string_view bytes, std::size_t start, const std::string &path, const char *item,
               std::uint64_t base = 0)
        : m_bytes(bytes)
        , m_path(path)
        , m_item(item)
        , m_offset(start)
        , m_base(base)
    {
    }

    std::size_t offset() const { return m_offset; }
    std::uint64_t fileOffset(std::size_t offset) const { return m_base + offset; }
    std::size_t left() const { return m_bytes.size() - m_offset; }
    // The 0-based item being read, for the messages.
    void setItem(std::size_t index) { m_index = index; }

    std::int16_t int16() { return loadInt16(field(2)); }
    std::int32_t int32() { return loadInt32(field(4)); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(*field(1)); }

    std::string_view take(std::size_t size) { return {field(size), size}; }

    // The bytes up to the next 0 byte, which is consumed.
    std::string_view untilZero()
    {
        const std::string_view rest = m_bytes.substr(m_offset);
        const std::size_t length = rest.find('\0');
        if (length == std::string_view::npos)
            fail(m_offset, "a text of " + item() + " has no terminating zero byte");
        m_offset += length + 1;
        return rest.substr(0, length);
    }

    // "question 3": the item being read, counted from 1 as the user counts.
    std::string item() const { return std::string(m_item) + ' ' + std::to_string(m_index + 1); }

    // `offset` is within the bytes in hand.
    [[noreturn]] void fail(std::size_t offset, const std::string &problem) const
    {
        throw DamagedFileError(m_path, fileOffset(offset), problem);
    }

private:
    // The next `size` bytes, consumed; the file ends inside the item when they are not all there.
    const char *field(std::size_t size)
    {
        if (left() < size)
            fail(m_offset, "the file ends inside " + item());
        const char *field = m_bytes.data() + m_offset;
        m_offset += size;
        return field;
    }

    std::string_view m_bytes;
    const std::string &m_path;
    const char *m_item;
    std::size_t m_offset;
    std::uint64_t m_base;
    std::size_t m_index = 0;
};

// The count at offset 0 of either file; `name` says what it counts ("question count").
inline std::int16_t decodeCount(std::string_view bytes, const std::string &path, const char *name)
{
    if (bytes.size() < 2)
        throw DamagedFileError(path, 0, std::string("the file is too short to hold the ") + name);
    const std::int16_t count = loadInt16(bytes.data());
    if (count < 0)
        throw DamagedFileError(path, 0,
                               std::string("the ") + name + " is negative (" + std::to_string(count) + ")");
    return count;
}

inline std::string encodeCount(std::int16_t count)
{
    std::string bytes;
    appendInt16(bytes, count);
    return bytes;
}

} // namespace ExamData::Detail
