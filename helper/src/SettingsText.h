// The text form of named settings: the element "settings" with "FormatVersion" "1" and one
// "property" element (attributes "name", "value") per setting in name order. Names and values
// are kept in the ANSI code page.
#pragma once

#include <map>
#include <string>

namespace CKavrel {

// Exact order of UTF-16 code units; a prefix sorts before the longer name.
using SettingsMap = std::map<std::wstring, std::wstring>;

std::wstring settingsToText(const SettingsMap& settings);
// Throws ESettings::invalidVersion for a version other than "1" and the XML library's error for
// text it cannot parse; a later "property" of the same name wins.
SettingsMap settingsFromText(const std::wstring& text);

} // namespace CKavrel
