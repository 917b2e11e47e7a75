/*
 * Reduces an HTML fragment to plain text in two steps. plainTextOfHtml scans the input once,
 * dropping tags, adding a line break for some of them and decoding references straight into the
 * output, so a "<" that comes from "&lt;" is not taken for a tag. The result then goes through
 * tidied, which merges blanks and strips empty lines at both ends; the scan can therefore add
 * blanks and breaks freely.
 */
#include "HtmlText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace BankText {

namespace {

// Names are compared exactly, so "&AMP;" stays as written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> NamedReferences{{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", " "},
}};

// "&" and ";" around the longest reference that is known ("&#x10FFFF;"), so that a lone "&" is
// not looked past.
constexpr std::size_t LongestReference = 10;

// The tags after which the text goes on on a new line.
constexpr std::array<std::string_view, 9> BreakingTags{"br",  "/p",  "/div", "/li", "/tr",
                                                       "/h1", "/h2", "/h3",  "/h4"};

// Expects a value up to 0x10FFFF that is no surrogate, which appendReference checks first. For
// example, 0xE9 takes the two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void appendUtf8(std::string &out, char32_t character)
{
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// The text that the reference `name` (between "&" and ";") stands for; false when unknown.
bool appendReference(std::string &out, std::string_view name)
{
    if (name.starts_with('#')) {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // The number must fill the whole reference: "#12ab" stops at the "a" and is refused, as
        // are "#" alone and a value too large for 32 bits. Nothing has been written to out by
        // then, so the caller can still add the plain "&".
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value == 0
            || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        // A no-break space becomes an ordinary blank, which tidied can merge with its neighbours.
        appendUtf8(out, value == 0xA0 ? U' ' : static_cast<char32_t>(value));
        return true;
    }
    for (const auto &[known, text] : NamedReferences) {
        if (name == known) {
            out += text;
            return true;
        }
    }
    return false;
}

std::string tagName(std::string_view tag)
{
    std::string name;
    for (const char character : tag) {
        // A slash at the front belongs to the name and a later one ends it, so "/P" gives "/p" and
        // both "br/" and "BR /" give "br".
        if (std::isspace(static_cast<unsigned char>(character)) || character == '>'
            || (character == '/' && !name.empty()))
            break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    return name;
}

bool breaksLine(std::string_view tag)
{
    const std::string name = tagName(tag);
    for (const std::string_view breaking : BreakingTags) {
        if (name == breaking)
            return true;
    }
    return false;
}

// Blanks run together, none at the start or the end of a line.
std::string tidied(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (const char character : text) {
        if (character == '\n') {
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += '\n';
            blank = false;
        } else if (std::isspace(static_cast<unsigned char>(character))) {
            // A blank is only noted here and written once a visible character follows, so "a  b"
            // becomes "a b" and blanks next to a line break vanish.
            blank = !out.empty() && out.back() != '\n';
        } else {
            if (blank)
                out += ' ';
            blank = false;
            out += character;
        }
    }
    // Only breaks at the two ends go; two in a row inside the text stay as an empty line.
    const auto first = out.find_first_not_of('\n');
    const auto last = out.find_last_not_of('\n');
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

} // namespace

std::string plainTextOfHtml(std::string_view html)
{
    std::string text;
    for (std::size_t at = 0; at < html.size(); ++at) {
        const char character = html[at];
        if (character == '<') {
            const std::size_t end = html.find('>', at);
            // A "<" that is never closed is ordinary text, as in "3 < 5". The rest is copied
            // unread, so references after it are not decoded.
            if (end == std::string_view::npos) {
                text += html.substr(at);
                break;
            }
            if (breaksLine(html.substr(at + 1, end - at - 1)))
                text += '\n';
            at = end;
        } else if (character == '&') {
            // The search covers ten characters counted from the "&", just enough for "&#x10FFFF;".
            // A ";" further on does not count, and the "&" is kept as text.
            const std::size_t end = html.substr(0, at + LongestReference).find(';', at);
            if (end == std::string_view::npos || !appendReference(text, html.substr(at + 1, end - at - 1)))
                text += character;
            else
                at = end;
        } else {
            text += character == '\r' || character == '\n' ? ' ' : character;
        }
    }
    return tidied(text);
}

} // namespace BankText
