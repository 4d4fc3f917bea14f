// The texts of the project files: the object model's UTF-16 strings in the ANSI code page, the
// flagged name of a property ("[a,b]name", flags ascending) and the order of names in a file.
#pragma once

#include <ztk/string.h>

#include <comdef.h>

#include <string>
#include <vector>

namespace CKavrel::projectfile {

ztk::string toAnsi(const std::wstring& text);
std::wstring fromAnsi(const ztk::string& text);

// Code unit by code unit, case-sensitively; a string precedes every longer one it begins.
inline bool ascending(const std::wstring& first, const std::wstring& second)
{
    return first < second;
}

// The plain name when there are no flags, else "[" + the flags ascending joined by "," + "]" + name.
std::wstring flaggedName(const std::wstring& name, std::vector<std::wstring> flags);

// The flags of a flagged name.
std::vector<std::wstring> flagsOf(const std::wstring& flaggedName);
bool hasFlag(const std::wstring& flaggedName, const wchar_t* flag);

std::wstring textOf(const _bstr_t& text);

} // namespace CKavrel::projectfile
