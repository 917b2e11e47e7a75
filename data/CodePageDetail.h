#pragma once

#include <string>
#include <string_view>

namespace ExamData::CodePage::Detail {

// A zero-terminated text cannot hold the zero character; a length-prefixed one can, so a
// question text keeps every one of the 256 byte values through a load and a save.
enum class ZeroCharacter { Replace, Keep };

// FromUtf8, with the choice for the zero character.
std::string Encode(std::string_view utf8, ZeroCharacter zero);

} // namespace ExamData::CodePage::Detail
