// Database texts as HTML: the chip database is outside input, so its texts reach a page escaped,
// except for a few attribute-less formatting tags that descriptions use.
#pragma once

#include <string>

namespace RegisterHint {

// Every '<', '>', '&' and '"' escaped, except the tags b, i, u, em, strong, sub, sup, p and br
// (opening or closing, any letter case, no attributes; "<br/>" too) and well-formed character
// references ("&amp;", "&#65;", "&#x41;"), which are kept as they are.
std::string escapeDatabaseText(const std::string& text);

} // namespace RegisterHint
