// Texts between UTF-16 and the ANSI code page, whole (embedded nulls included).
#pragma once

#include <string>
#include <string_view>

namespace comsupp {

// What becomes of a character the code page lacks.
enum class BestFit {
    allowed, // a look-alike where the code page has one ('A' for U+0100), else its default character
    refused, // always '?'
};

// ASCII is the same in every ANSI code page; such texts are copied as they are.
bool isAscii(std::wstring_view text);
bool isAscii(std::string_view text);

// std::length_error for a text of more than INT_MAX characters.
std::string toAnsi(std::wstring_view text, BestFit bestFit);
// As toAnsi without best fit; false when a character had no place in the code page (it is '?' in
// `ansi`): a name so changed would name something else.
bool toAnsiExactly(std::wstring_view text, std::string& ansi);
std::wstring fromAnsi(std::string_view text);

} // namespace comsupp
