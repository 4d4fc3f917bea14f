/*
 * Converts between the wide strings of the object model and the ANSI text of the files, and builds
 * and splits flagged property names. flaggedName writes the format itself while flagsOf leaves the
 * splitting to PropertyHelper, so the two must agree on it.
 */
#include "ProjectFileText.h"

#include <CodePageText.h>
#include <kcl/PropertyHelper.h>

#include <algorithm>

namespace CKavrel::projectfile {

// No best fit: a character outside the code page is stored as "?", never as a look-alike.
ztk::string toAnsi(const std::wstring& text)
{
    return ztk::string(comsupp::toAnsi(text, comsupp::BestFit::refused));
}

std::wstring fromAnsi(const ztk::string& text)
{
    return comsupp::fromAnsi(text);
}

std::wstring flaggedName(const std::wstring& name, std::vector<std::wstring> flags)
{
    if (flags.empty())
        return name;
    // Sorting makes the result independent of the order given: "x" with the flags "b" and "a"
    // becomes "[a,b]x".
    std::sort(flags.begin(), flags.end(), ascending);
    std::wstring result = L"[";
    for (std::size_t index = 0; index < flags.size(); ++index) {
        if (index)
            result += L',';
        result += flags[index];
    }
    return result + L"]" + name;
}

std::vector<std::wstring> flagsOf(const std::wstring& flaggedName)
{
    kcl::PropertyHelper::AttributeSet attributes;
    kcl::PropertyHelper::splitName(_bstr_t(flaggedName.c_str()), attributes);
    std::vector<std::wstring> flags;
    for (const _bstr_t& attribute : attributes)
        flags.push_back(textOf(attribute));
    return flags;
}

bool hasFlag(const std::wstring& flaggedName, const wchar_t* flag)
{
    const std::vector<std::wstring> flags = flagsOf(flaggedName);
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::wstring textOf(const _bstr_t& text)
{
    const wchar_t* characters = static_cast<const wchar_t*>(text);
    // An empty _bstr_t may give a null pointer, which std::wstring cannot take.
    return characters ? std::wstring(characters, text.length()) : std::wstring();
}

} // namespace CKavrel::projectfile
