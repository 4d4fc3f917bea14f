#include "ProjectFileText.h"

#include <kcl/PropertyHelper.h>

#include <windows.h>

#include <algorithm>

namespace CKavrel::projectfile {

ztk::string toAnsi(const std::wstring& text)
{
    if (text.empty())
        return ztk::string();
    const int length = static_cast<int>(text.size());
    // No best fit: a character outside the code page is stored as "?", never as a look-alike.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, "?", nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size, "?", nullptr);
    return ztk::string(std::move(bytes));
}

std::wstring fromAnsi(const ztk::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::wstring flaggedName(const std::wstring& name, std::vector<std::wstring> flags)
{
    if (flags.empty())
        return name;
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
    return characters ? std::wstring(characters, text.length()) : std::wstring();
}

} // namespace CKavrel::projectfile
