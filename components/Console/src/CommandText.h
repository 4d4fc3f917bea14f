// Small text helpers of the command language.
#pragma once

#include <string>

namespace Console {

std::string upperCase(std::string text);
// Without leading and trailing blanks (space, tab, CR, LF).
std::string trimmed(const std::string& text);

} // namespace Console
