#include "CodePage.h"
#include "CodePageDetail.h"

#include <array>
#include <cstdint>

namespace ExamData::CodePage {

namespace {

// Characters of the bytes 80 to 9F; everything else is the byte's own Latin-1 character.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char Replacement = '?';

char32_t CharacterOf(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char32_t{byte};
}

// The byte of a character, or -1 when the code page has none.
int ByteOf(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<int>(character);
    for (std::size_t index = 0; index < HighControls.size(); ++index) {
        if (HighControls[index] == character)
            return static_cast<int>(0x80 + index);
    }
    return -1;
}

void AppendUtf8(std::string &out, char32_t character)
{
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

struct Decoded {
    char32_t Character; // meaningful only when Valid
    std::size_t Length; // bytes consumed; at least 1
    bool Valid;
};

// Decodes the UTF-8 sequence at `at`. A malformed one consumes its lead byte and the
// continuation bytes that still fitted it, so it becomes exactly one replacement.
Decoded DecodeAt(std::string_view utf8, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t length = 0;
    char32_t character = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, character = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, character = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, character = lead & 0x07, lowest = 0x10000;
    } else {
        return {0, 1, false};
    }

    for (std::size_t index = 1; index < length; ++index) {
        if (at + index >= utf8.size() || !IsContinuation(static_cast<unsigned char>(utf8[at + index])))
            return {0, index, false};
        character = (character << 6) | (static_cast<unsigned char>(utf8[at + index]) & 0x3F);
    }
    const bool valid = character >= lowest && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
    return {character, length, valid};
}

} // namespace

std::string FromUtf8(std::string_view utf8)
{
    return Detail::Encode(utf8, Detail::ZeroCharacter::Replace);
}

std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        AppendUtf8(out, CharacterOf(static_cast<unsigned char>(byte)));
    return out;
}

namespace Detail {

std::string Encode(std::string_view utf8, ZeroCharacter zero)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Decoded decoded = DecodeAt(utf8, at);
        at += decoded.Length;
        const int byte = decoded.Valid ? ByteOf(decoded.Character) : -1;
        if (byte < 0 || (byte == 0 && zero == ZeroCharacter::Replace))
            out += Replacement;
        else
            out += static_cast<char>(byte);
    }
    return out;
}

} // namespace Detail

} // namespace ExamData::CodePage
