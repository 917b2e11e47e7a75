#pragma once

#include "DataFileError.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// Little-endian fields of the data files, built in memory and parsed from memory.
namespace ExamData::Detail {

class ByteWriter {
public:
    void Int16(std::int16_t value) { Unsigned(static_cast<std::uint16_t>(value), 2); }
    void Int32(std::int32_t value) { Unsigned(static_cast<std::uint32_t>(value), 4); }
    void Byte(std::uint8_t value) { bytes_ += static_cast<char>(value); }
    void Append(std::string_view bytes) { bytes_ += bytes; }
    void Reserve(std::size_t size) { bytes_.reserve(size); }
    std::string Take() { return std::move(bytes_); }

private:
    void Unsigned(std::uint32_t value, int size)
    {
        for (int index = 0; index < size; ++index)
            bytes_ += static_cast<char>((value >> (8 * index)) & 0xFF);
    }

    std::string bytes_;
};

// Reads the items of one file ("question", "record") in order. Every read is checked against
// the bytes left; running out reports the file as damaged at the field that does not fit.
class ByteReader {
public:
    // Reading starts at `start`, behind the count.
    ByteReader(std::string_view bytes, std::size_t start, const std::string &path, const char *item)
        : bytes_(bytes), path_(path), item_(item), offset_(start)
    {
    }

    std::size_t Offset() const { return offset_; }
    std::size_t Left() const { return bytes_.size() - offset_; }
    // The 0-based item being read, for the messages.
    void SetItem(std::size_t index) { index_ = index; }

    std::int16_t Int16() { return static_cast<std::int16_t>(Unsigned(2)); }
    std::int32_t Int32() { return static_cast<std::int32_t>(Unsigned(4)); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Unsigned(1)); }

    std::string_view Take(std::size_t size)
    {
        NeedOrEndsInside(size);
        const std::string_view taken = bytes_.substr(offset_, size);
        offset_ += size;
        return taken;
    }

    // The bytes up to the next 0 byte, which is consumed.
    std::string_view UntilZero()
    {
        const void *zero = Left() == 0 ? nullptr : std::memchr(bytes_.data() + offset_, 0, Left());
        if (zero == nullptr)
            Fail(offset_, "a text of " + Item() + " has no terminating zero byte");
        const std::size_t length = static_cast<std::size_t>(static_cast<const char *>(zero) - bytes_.data()) - offset_;
        const std::string_view text = bytes_.substr(offset_, length);
        offset_ += length + 1;
        return text;
    }

    // "question 3": the item being read, counted from 1 as the user counts.
    std::string Item() const { return std::string(item_) + ' ' + std::to_string(index_ + 1); }

    [[noreturn]] void Fail(std::uint64_t offset, const std::string &problem) const
    {
        throw DamagedFileError(path_, offset, problem);
    }

private:
    void NeedOrEndsInside(std::size_t size) const
    {
        if (Left() < size)
            Fail(offset_, "the file ends inside " + Item());
    }

    std::uint32_t Unsigned(std::size_t size)
    {
        NeedOrEndsInside(size);
        std::uint32_t value = 0;
        for (std::size_t index = 0; index < size; ++index)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[offset_ + index])) << (8 * index);
        offset_ += size;
        return value;
    }

    std::string_view bytes_;
    const std::string &path_;
    const char *item_;
    std::size_t offset_;
    std::size_t index_ = 0;
};

// The count at offset 0 of either file; `name` says what it counts ("question count").
inline std::int16_t DecodeCount(std::string_view bytes, const std::string &path, const char *name)
{
    if (bytes.size() < 2)
        throw DamagedFileError(path, 0, std::string("the file is too short to hold the ") + name);
    const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0])
                                                 | (static_cast<unsigned char>(bytes[1]) << 8));
    if (count < 0)
        throw DamagedFileError(path, 0, std::string("the ") + name + " is negative (" + std::to_string(count) + ")");
    return count;
}

inline std::string EncodeCount(std::int16_t count)
{
    ByteWriter writer;
    writer.Int16(count);
    return writer.Take();
}

} // namespace ExamData::Detail
