#pragma once

#include <cstdint>

// The little-endian integers of the data files, read from and written to bytes at any alignment.
namespace ExamData::Detail {

// Writes the field at `at`, where the caller has made room for it; returns where the next goes.
inline char *putInt16(char *at, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    at[0] = static_cast<char>(bits & 0xFF);
    at[1] = static_cast<char>(bits >> 8);
    return at + 2;
}

inline char *putInt32(char *at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int index = 0; index < 4; ++index)
        at[index] = static_cast<char>((bits >> (8 * index)) & 0xFF);
    return at + 4;
}

// The 16-bit field at `at`; the caller has checked that its two bytes are there.
inline std::int16_t loadInt16(const char *at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(at[0])
                                                                | (static_cast<unsigned char>(at[1]) << 8)));
}

inline std::int32_t loadInt32(const char *at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(at[0]))
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 8)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[2])) << 16)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[3])) << 24));
}

} // namespace ExamData::Detail
