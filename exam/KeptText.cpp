/*
 * Decides which characters of a UTF-8 text the data files can hold, and reports or replaces the
 * rest. Decoding goes through nextCharacter, which characters() calls until the text ends;
 * unkeptCharacters and keptText then test the decoded characters with isKeptCharacter, and utf8
 * turns characters back into bytes. Malformed input raises no error: it comes out as U+FFFD and is
 * then tested like other characters.
 */
#include "KeptText.h"

#include "CodePage.h"

#include <algorithm>
#include <cstdio>

namespace ExamEngine::KeptText {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool isKeptCharacter(char32_t character)
{
    return !isControl(character) && ExamData::CodePage::holds(character);
}

// The length of the UTF-8 sequence that `lead` starts, and the bits it gives; 0 for a byte that
// starts none.
std::size_t sequenceLength(unsigned char lead, char32_t &bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    // C0 and C1 are left out because they could only start overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        bits = lead & 0x1Fu;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0Fu;
        return 3;
    }
    // Stops at F4, since F5 and above would lie beyond U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) {
        bits = lead & 0x07u;
        return 4;
    }
    return 0;
}

bool isPrintableAscii(std::string_view text)
{
    // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7E).
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
}

} // namespace

bool isControl(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

char32_t nextCharacter(std::string_view text, std::size_t &at)
{
    char32_t character = 0;
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]), character);
    // A sequence cut short by the end of the text costs one byte only, so the bytes after it are
    // decoded again on their own. The caller keeps `at` below the text's size, as its first byte
    // is read unchecked.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return Replacement;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[at + index]);
        if ((byte & 0xC0u) != 0x80u) {
            ++at;
            return Replacement;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC, the euro
        // sign.
        character = (character << 6) | (byte & 0x3Fu);
    }
    // Indexed by length, the smallest value that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, so it is refused as overlong.
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < Smallest[length] || character > 0x10FFFF
        || (character >= 0xD800 && character <= 0xDFFF)) {
        ++at;
        return Replacement;
    }
    at += length;
    return character;
}

std::u32string characters(std::string_view utf8)
{
    std::u32string decoded;
    for (std::size_t at = 0; at < utf8.size();)
        decoded += nextCharacter(utf8, at);
    return decoded;
}

std::string utf8(const std::u32string &characters)
{
    std::string encoded;
    for (const char32_t character : characters) {
        if (character < 0x80) {
            encoded += static_cast<char>(character);
        } else if (character < 0x800) {
            // U+00E9 splits into 3 and 0x29, which gives the bytes C3 A9.
            encoded += static_cast<char>(0xC0 | (character >> 6));
            encoded += static_cast<char>(0x80 | (character & 0x3F));
        } else if (character < 0x10000) {
            encoded += static_cast<char>(0xE0 | (character >> 12));
            encoded += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            encoded += static_cast<char>(0x80 | (character & 0x3F));
        } else {
            encoded += static_cast<char>(0xF0 | (character >> 18));
            encoded += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
            encoded += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            encoded += static_cast<char>(0x80 | (character & 0x3F));
        }
    }
    return encoded;
}

std::u32string unkeptCharacters(std::string_view utf8)
{
    std::u32string unkept;
    if (isPrintableAscii(utf8))
        return unkept;
    for (const char32_t character : characters(utf8)) {
        if (!isKeptCharacter(character) && unkept.find(character) == std::u32string::npos)
            unkept += character;
    }
    return unkept;
}

bool isKept(std::string_view utf8)
{
    return unkeptCharacters(utf8).empty();
}

std::string characterList(const std::u32string &characters)
{
    std::string list;
    for (const char32_t character : characters) {
        if (!list.empty())
            list += ", ";
        if (isControl(character)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
            list += code;
        } else {
            list += "\u201C" + utf8(std::u32string(1, character)) + "\u201D";
        }
    }
    return list;
}

std::string keptText(std::string_view text)
{
    if (isPrintableAscii(text))
        return std::string(text);
    std::u32string kept;
    for (const char32_t character : characters(text)) {
        // A tab vanishes without a trace, while a character the code page lacks, or a malformed
        // byte, leaves a "?".
        if (isKeptCharacter(character))
            kept += character;
        else if (!isControl(character))
            kept += U'?';
    }
    return utf8(kept);
}

} // namespace ExamEngine::KeptText
