#pragma once

#include "DataFileError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian fields of the data files, appended to a buffer and parsed from memory.
namespace ExamData::Detail {

// Writes the field at `at`, where the caller has made room for it; returns where the next goes.
inline char *PutInt16(char *at, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    at[0] = static_cast<char>(bits & 0xFF);
    at[1] = static_cast<char>(bits >> 8);
    return at + 2;
}

inline char *PutInt32(char *at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int index = 0; index < 4; ++index)
        at[index] = static_cast<char>((bits >> (8 * index)) & 0xFF);
    return at + 4;
}

inline void AppendInt16(std::string &bytes, std::int16_t value)
{
    char field[2];
    PutInt16(field, value);
    bytes.append(field, sizeof field);
}

inline void AppendInt32(std::string &bytes, std::int32_t value)
{
    char field[4];
    PutInt32(field, value);
    bytes.append(field, sizeof field);
}

// Overwrites the 16-bit field at `at`, which is already in the buffer.
inline void StoreInt16(std::string &bytes, std::size_t at, std::int16_t value)
{
    PutInt16(bytes.data() + at, value);
}

// The 16-bit field at `at`; the caller has checked that its two bytes are there.
inline std::int16_t LoadInt16(const char *at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(at[0])
                                                                | (static_cast<unsigned char>(at[1]) << 8)));
}

inline std::int32_t LoadInt32(const char *at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(at[0]))
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 8)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[2])) << 16)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[3])) << 24));
}

// The bytes in hand end before the field being read. Thrown by ByteReader; a reader that reads
// its file in blocks reads more and tries the item again, and when the file itself ends there it
// is the damage it says.
class TruncatedFileError : public DamagedFileError {
public:
    using DamagedFileError::DamagedFileError;
};

// Reads the items of one file ("question", "record") in order. Every read is checked against
// the bytes left; running out reports the file as damaged at the field that does not fit.
class ByteReader {
public:
    // Reading starts at `start`, behind the count. `base` is the file offset of bytes[0], for
    // the messages, when `bytes` is a block of a larger file.
    ByteReader(std::string_view bytes, std::size_t start, const std::string &path, const char *item,
               std::uint64_t base = 0)
        : bytes_(bytes), path_(path), item_(item), offset_(start), base_(base)
    {
    }

    std::size_t Offset() const { return offset_; }
    std::uint64_t FileOffset(std::size_t offset) const { return base_ + offset; }
    std::size_t Left() const { return bytes_.size() - offset_; }
    // The 0-based item being read, for the messages.
    void SetItem(std::size_t index) { index_ = index; }

    std::int16_t Int16() { return LoadInt16(Field(2)); }
    std::int32_t Int32() { return LoadInt32(Field(4)); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(*Field(1)); }

    std::string_view Take(std::size_t size) { return {Field(size), size}; }
    // The bytes consumed from `offset` on.
    std::string_view ReadSince(std::size_t offset) const { return bytes_.substr(offset, offset_ - offset); }

    // The bytes up to the next 0 byte, which is consumed.
    std::string_view UntilZero()
    {
        const std::string_view rest = bytes_.substr(offset_);
        const std::size_t length = rest.find('\0');
        if (length == std::string_view::npos)
            FailShort(offset_, "a text of " + Item() + " has no terminating zero byte");
        offset_ += length + 1;
        return rest.substr(0, length);
    }

    // "question 3": the item being read, counted from 1 as the user counts.
    std::string Item() const { return std::string(item_) + ' ' + std::to_string(index_ + 1); }

    // `offset` is within the bytes in hand.
    [[noreturn]] void Fail(std::size_t offset, const std::string &problem) const
    {
        throw DamagedFileError(path_, FileOffset(offset), problem);
    }

    // The bytes in hand end at `offset`, before what the item needs.
    [[noreturn]] void FailShort(std::size_t offset, const std::string &problem) const
    {
        throw TruncatedFileError(path_, FileOffset(offset), problem);
    }

private:
    // The next `size` bytes, consumed; the file ends inside the item when they are not all there.
    const char *Field(std::size_t size)
    {
        if (Left() < size)
            FailShort(offset_, "the file ends inside " + Item());
        const char *field = bytes_.data() + offset_;
        offset_ += size;
        return field;
    }

    std::string_view bytes_;
    const std::string &path_;
    const char *item_;
    std::size_t offset_;
    std::uint64_t base_;
    std::size_t index_ = 0;
};

// The count at offset 0 of either file; `name` says what it counts ("question count").
inline std::int16_t DecodeCount(std::string_view bytes, const std::string &path, const char *name)
{
    if (bytes.size() < 2)
        throw DamagedFileError(path, 0, std::string("the file is too short to hold the ") + name);
    const std::int16_t count = LoadInt16(bytes.data());
    if (count < 0)
        throw DamagedFileError(path, 0, std::string("the ") + name + " is negative (" + std::to_string(count) + ")");
    return count;
}

inline std::string EncodeCount(std::int16_t count)
{
    std::string bytes;
    AppendInt16(bytes, count);
    return bytes;
}

} // namespace ExamData::Detail
