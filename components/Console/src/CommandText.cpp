/*
 * Upper-cases and trims text for the command language, returning new strings.
 */
#include "CommandText.h"

#include <algorithm>
#include <cctype>

namespace Console {

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

std::string trimmed(const std::string& text)
{
    static constexpr char kBlanks[] = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    // Blank text has no last character to measure to, so it ends here as an empty string.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace Console
