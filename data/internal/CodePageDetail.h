#pragma once

#include <string>
#include <string_view>

namespace ExamData::CodePage::Detail {

// A zero-terminated text cannot hold the zero character; a length-prefixed one can, so a
// question text keeps every one of the 256 byte values through a load and a save.
enum class ZeroCharacter { Replace, Keep };

// toUtf8, appended to `out` (a field being filled).
void appendUtf8(std::string &out, std::string_view bytes);

// fromUtf8, appended to `out` (a record being built), with the choice for the zero character.
// Appends at most utf8.size() bytes.
void appendEncoded(std::string &out, std::string_view utf8, ZeroCharacter zero);

} // namespace ExamData::CodePage::Detail
