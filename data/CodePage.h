#pragma once

#include <string>
#include <string_view>

// The 8-bit code page of the data files: Windows-1252. Every byte value maps to one character
// and back; the five bytes the code page leaves undefined map to the C1 controls of the same value.
namespace ExamData::CodePage {

// UTF-8 to code page bytes. A character the code page cannot hold, a zero character and a
// malformed UTF-8 sequence each become "?".
std::string fromUtf8(std::string_view utf8);

// Code page bytes to UTF-8.
std::string toUtf8(std::string_view bytes);

// Whether the code page has a byte for the character (fromUtf8 keeps it as it is).
bool holds(char32_t character);

} // namespace ExamData::CodePage
