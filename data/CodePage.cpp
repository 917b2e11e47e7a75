#include "CodePage.h"
#include "CodePageDetail.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ExamData::CodePage {

namespace {

// Characters of the bytes 80 to 9F; everything else is the byte's own Latin-1 character.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char Replacement = '?';

constexpr char32_t characterOf(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char32_t{byte};
}

// The byte of a character, or -1 when the code page has none.
int byteOf(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<int>(character);
    for (std::size_t index = 0; index < HighControls.size(); ++index) {
        if (HighControls[index] == character)
            return static_cast<int>(0x80 + index);
    }
    return -1;
}

// The UTF-8 form of the character of one byte: one byte for ASCII, two for the others, or three
// for those above U+07FF.
struct Utf8Sequence {
    std::array<char, 3> bytes{};
    std::size_t length = 0;
};

constexpr Utf8Sequence sequenceOf(char32_t character)
{
    if (character < 0x80)
        return {{static_cast<char>(character)}, 1};
    if (character < 0x800)
        return {{static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))},
                2};
    return {{static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
             static_cast<char>(0x80 | (character & 0x3F))},
            3};
}

constexpr std::array<Utf8Sequence, 256> Sequences = [] {
    std::array<Utf8Sequence, 256> sequences{};
    for (std::size_t byte = 0; byte < sequences.size(); ++byte)
        sequences[byte] = sequenceOf(characterOf(static_cast<unsigned char>(byte)));
    return sequences;
}();

const Utf8Sequence &sequenceOfByte(char byte)
{
    return Sequences[static_cast<unsigned char>(byte)];
}

// Texts are looked at a word of 8 bytes at a time where they can be: a word without a high bit
// holds only ASCII, which is the same in the code page and in UTF-8.
constexpr std::size_t WordSize = sizeof(std::uint64_t);

bool isAsciiWord(const char *at, std::uint64_t &word)
{
    constexpr std::uint64_t highBits = 0x8080808080808080;
    std::memcpy(&word, at, WordSize);
    return (word & highBits) == 0;
}

std::size_t utf8Size(std::string_view bytes)
{
    std::size_t size = 0;
    std::size_t at = 0;
    for (std::uint64_t word = 0; at + WordSize <= bytes.size(); at += WordSize) {
        if (isAsciiWord(bytes.data() + at, word)) {
            size += WordSize;
            continue;
        }
        for (std::size_t index = 0; index < WordSize; ++index)
            size += sequenceOfByte(bytes[at + index]).length;
    }
    for (; at < bytes.size(); ++at)
        size += sequenceOfByte(bytes[at]).length;
    return size;
}

char *putUtf8(char *to, char byte)
{
    const Utf8Sequence &sequence = sequenceOfByte(byte);
    if (sequence.length == 1) {
        *to = byte;
        return to + 1;
    }
    std::memcpy(to, sequence.bytes.data(), sequence.length);
    return to + sequence.length;
}

// The length of the run of ASCII bytes (below 80) that `text` starts with.
std::size_t asciiRun(std::string_view text)
{
    std::size_t at = 0;
    for (std::uint64_t word = 0; at + WordSize <= text.size() && isAsciiWord(text.data() + at, word);)
        at += WordSize;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

struct Decoded {
    char32_t character; // meaningful only when Valid
    std::size_t length; // bytes consumed; at least 1
    bool valid;
};

// Decodes the UTF-8 sequence at `at`, which does not start with an ASCII byte. A malformed one
// consumes its lead byte and the continuation bytes that still fitted it, so it becomes exactly
// one replacement.
Decoded decodeAt(std::string_view utf8, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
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
        if (at + index >= utf8.size() || !isContinuation(static_cast<unsigned char>(utf8[at + index])))
            return {0, index, false};
        character = (character << 6) | (static_cast<unsigned char>(utf8[at + index]) & 0x3F);
    }
    const bool valid =
        character >= lowest && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
    return {character, length, valid};
}

} // namespace

std::string fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    Detail::appendEncoded(out, utf8, Detail::ZeroCharacter::Replace);
    return out;
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    Detail::appendUtf8(out, bytes);
    return out;
}

bool holds(char32_t character)
{
    return byteOf(character) >= 0;
}

namespace Detail {

void appendUtf8(std::string &out, std::string_view bytes)
{
    const std::size_t size = utf8Size(bytes);
    if (size == bytes.size()) {
        out.append(bytes);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + size);
    // No byte becomes less than one, so a whole word always fits what is left.
    char *to = out.data() + start;
    std::size_t at = 0;
    for (std::uint64_t word = 0; at + WordSize <= bytes.size(); at += WordSize) {
        if (isAsciiWord(bytes.data() + at, word)) {
            std::memcpy(to, &word, WordSize);
            to += WordSize;
            continue;
        }
        for (std::size_t index = 0; index < WordSize; ++index)
            to = putUtf8(to, bytes[at + index]);
    }
    for (; at < bytes.size(); ++at)
        to = putUtf8(to, bytes[at]);
}

void appendEncoded(std::string &out, std::string_view utf8, ZeroCharacter zero)
{
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t run = asciiRun(utf8.substr(at));
        const std::size_t runStart = out.size();
        out.append(utf8.substr(at, run));
        if (zero == ZeroCharacter::Replace)
            std::replace(out.begin() + static_cast<std::ptrdiff_t>(runStart), out.end(), '\0', Replacement);
        at += run;
        if (at == utf8.size())
            break;
        // Past the run, so not ASCII and never the zero character.
        const Decoded decoded = decodeAt(utf8, at);
        at += decoded.length;
        const int byte = decoded.valid ? byteOf(decoded.character) : -1;
        out += byte < 0 ? Replacement : static_cast<char>(byte);
    }
}

} // namespace Detail

} // namespace ExamData::CodePage
