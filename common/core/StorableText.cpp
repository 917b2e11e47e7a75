/*
 * Carries Qt strings to KeptText and back, whole texts as UTF-8 and character lists as UTF-32,
 * where a character beyond U+FFFF is one element, not two as in QString.
 */
#include "StorableText.h"

#include "KeptText.h"

namespace StorableText {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromCharacters(const std::u32string &characters)
{
    return QString::fromStdU32String(characters);
}

} // namespace

QString unkeptCharacters(const QString &text)
{
    return fromCharacters(ExamEngine::KeptText::unkeptCharacters(utf8(text)));
}

bool isKept(std::string_view utf8)
{
    // The qualified name matters: a bare isKept would call itself.
    return ExamEngine::KeptText::isKept(utf8);
}

QString characterList(const QString &characters)
{
    return QString::fromStdString(ExamEngine::KeptText::characterList(characters.toStdU32String()));
}

QString keptText(const QString &text)
{
    return QString::fromStdString(ExamEngine::KeptText::keptText(utf8(text)));
}

} // namespace StorableText
