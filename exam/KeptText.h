#pragma once

#include <string>
#include <string_view>

// What the data files keep of a typed text (UTF-8). They hold the characters of their code page;
// any other character would be stored as "?". Control characters (tab, line ends, escape, delete,
// the C0 and C1 codes) are not kept either: they would show as boxes in the other programs, and
// could steer a terminal that a result is shown on. A byte that is not part of a UTF-8 character
// counts as U+FFFD, which the code page does not hold.
namespace ExamEngine::KeptText {

// The characters of `utf8` that the files would not keep, each once, in the order of their first
// appearance; empty when the text is kept as it is.
std::u32string unkeptCharacters(std::string_view utf8);

// Whether the files keep the text as it is; quick for plain ASCII, the usual case.
bool isKept(std::string_view utf8);

// The characters for a message (UTF-8): each in quotes, a control character by its code (U+0009).
std::string characterList(const std::u32string &characters);

// The text as the files keep it: control characters left out, others the code page lacks as "?".
std::string keptText(std::string_view utf8);

// Whether the character is a control character: C0, delete or C1.
bool isControl(char32_t character);

// The character that starts at `at` of a UTF-8 text, strictly decoded (no overlong forms,
// surrogates or values beyond U+10FFFF), and `at` moved behind it; U+FFFD for a byte that starts
// no character, and `at` moved by that one byte.
char32_t nextCharacter(std::string_view utf8, std::size_t &at);

// The characters of a UTF-8 text, and back.
std::u32string characters(std::string_view utf8);
std::string utf8(const std::u32string &characters);

} // namespace ExamEngine::KeptText
