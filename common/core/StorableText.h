#pragma once

#include <QString>

#include <string_view>

// What the data files keep of a text typed into a window: the rule of the exam engine's KeptText,
// for Qt's strings. They hold the characters of their code page; any other character would be
// stored as "?". Control characters (tab, escape, the C0 and C1 codes) are not kept either: they
// would show as boxes in the other programs.
namespace StorableText {

// The characters of `text` that the files would not keep, each once, in the order of their
// first appearance; empty when the text is kept as it is.
QString unkeptCharacters(const QString &text);

// Whether the files keep a UTF-8 text as it is; quick for plain ASCII, the usual case.
bool isKept(std::string_view utf8);

// The characters for a message: each in quotes, a control character by its code (U+0009).
QString characterList(const QString &characters);

// The text as the files keep it: control characters left out, others the code page lacks as "?".
QString keptText(const QString &text);

} // namespace StorableText
