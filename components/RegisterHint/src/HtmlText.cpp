/*
 * Escapes database text for use in a page in one pass from left to right. At each '<' or '&' a
 * helper measures whether a permitted tag or a character reference starts there; a non-zero length
 * is copied unchanged and skipped, and everything else goes through character by character with
 * the four special characters replaced.
 */
#include "HtmlText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace RegisterHint {

namespace {

constexpr std::array<std::string_view, 9> kFormattingTags = {"b", "i", "u", "em", "strong", "sub", "sup", "p", "br"};

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The length of the kept formatting tag at the start of text, 0 when there is none.
size_t formattingTagLength(std::string_view text)
{
    const size_t close = text.find('>');
    if (close == std::string_view::npos)
        return 0;
    // The name is everything between the brackets, so a tag with attributes or spaces matches
    // nothing. "</B>" becomes "/b", then "b", and gives length 4.
    std::string name = lowerCase(text.substr(1, close - 1));
    if (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    else if (name == "br/")
        name = "br";
    return std::find(kFormattingTags.begin(), kFormattingTags.end(), name) != kFormattingTags.end() ? close + 1 : 0;
}

// The length of the well-formed character reference at the start of text, 0 when there is none.
size_t characterReferenceLength(std::string_view text)
{
    // Starts after the '&'. "&#x41;" moves past '#' and 'x', accepts "41", finds the ';' and gives
    // 6.
    size_t at = 1;
    auto isDigit = [](unsigned char c) { return std::isdigit(c) != 0; };
    auto isHexDigit = [](unsigned char c) { return std::isxdigit(c) != 0; };
    auto isLetter = [](unsigned char c) { return std::isalnum(c) != 0; };
    bool (*accepted)(unsigned char) = isLetter;
    if (at < text.size() && text[at] == '#') {
        ++at;
        accepted = isDigit;
        if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
            ++at;
            accepted = isHexDigit;
        }
    }
    const size_t first = at;
    // The cap of 32 characters bounds the scan; a longer name does not stand at its ';' then and
    // counts as no reference.
    while (at < text.size() && at - first < 32 && accepted(static_cast<unsigned char>(text[at])))
        ++at;
    // At least one accepted character is required, so "&;" and "&#;" are not references.
    return at > first && at < text.size() && text[at] == ';' ? at + 1 : 0;
}

} // namespace

std::string escapeDatabaseText(const std::string& text)
{
    std::string html;
    html.reserve(text.size());
    const std::string_view rest(text);
    for (size_t i = 0; i < rest.size();) {
        const char c = rest[i];
        size_t kept = 0;
        if (c == '<')
            kept = formattingTagLength(rest.substr(i));
        else if (c == '&')
            kept = characterReferenceLength(rest.substr(i));
        if (kept != 0) {
            html.append(rest.substr(i, kept));
            i += kept;
            continue;
        }
        switch (c) {
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '&': html += "&amp;"; break;
        case '"': html += "&quot;"; break;
        default: html += c; break;
        }
        // Only the one character was used up: after a rejected '<', the text behind it is still
        // examined for tags and references of its own.
        ++i;
    }
    return html;
}

} // namespace RegisterHint
