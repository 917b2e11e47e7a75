#pragma once

#include <string>
#include <string_view>

namespace BankText {

// The plain text that an HTML fragment shows: tags left out, a line break for <br> and for the
// end of a paragraph, a list item or a block, runs of blanks as one blank, and the character
// references (&amp; &lt; &#233; &#xE9; ...) as their characters. A reference it does not know
// stays as written.
std::string plainTextOfHtml(std::string_view html);

} // namespace BankText
