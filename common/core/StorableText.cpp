/*
 * Checks texts character by character against the data files' code page, and lists or replaces
 * what does not fit. Texts are walked as UCS-4 code points, so a surrogate pair counts as one
 * character. unkeptCharacters and keptText share one isKept test, so what the first reports is
 * what the second changes.
 */
#include "StorableText.h"

#include "CodePage.h"

#include <QStringList>

#include <algorithm>

namespace StorableText {

namespace {

bool isControl(char32_t character)
{
    // The second range ends at 0x9F, so the no-break space, 0xA0, is not a control character.
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

bool isKept(char32_t character)
{
    return !isControl(character) && ExamData::CodePage::holds(character);
}

QString asText(char32_t character)
{
    return QString::fromUcs4(&character, 1);
}

} // namespace

QString unkeptCharacters(const QString &text)
{
    QString unkept;
    for (const char32_t character : text.toUcs4()) {
        const QString single = asText(character);
        if (!isKept(character) && !unkept.contains(single))
            unkept += single;
    }
    return unkept;
}

bool isKept(std::string_view utf8)
{
    // An empty text passes here. A byte from 0x80 up fails whether char is signed or not, and
    // leads to the full check.
    const bool printableAscii =
        std::all_of(utf8.begin(), utf8.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
    return printableAscii
           || unkeptCharacters(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).isEmpty();
}

QString characterList(const QString &characters)
{
    QStringList items;
    for (const char32_t character : characters.toUcs4()) {
        // A tab is 9, padded to "U+0009"; toUpper turns "U+001b" into "U+001B".
        items << (isControl(character) ? QStringLiteral("U+%1")
                                             .arg(static_cast<uint>(character), 4, 16, QLatin1Char('0'))
                                             .toUpper()
                                       : QStringLiteral("\u201C%1\u201D").arg(asText(character)));
    }
    return items.join(QStringLiteral(", "));
}

QString keptText(const QString &text)
{
    QString kept;
    for (const char32_t character : text.toUcs4()) {
        if (isKept(character))
            kept += asText(character);
        else if (!isControl(character))
            kept += QLatin1Char('?');
    }
    return kept;
}

} // namespace StorableText
