/*
 * Converts texts between UTF-16 and UTF-8, asking Windows first for the size and then for the
 * bytes. toUtf8 throws SerialError on failure, while fromUtf8 returns an empty text when no size
 * can be had.
 */
#include "TextConversion.h"

#include "SerialErrors.h"

#include <windows.h>
#include <strsafe.h>

namespace CKavrel {

namespace {

constexpr size_t longestText = STRSAFE_MAX_CCH;

} // namespace

std::string toUtf8(const std::wstring& text)
{
    size_t length = 0;
    if (FAILED(StringCchLengthW(text.c_str(), longestText, &length)))
        throw SerialError("A call to StringCchLengthW has failed.");
    // Windows treats a source length of 0 as an error, so an empty text must return before the
    // call.
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size <= 0 || WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(length), result.data(), size,
                                         nullptr, nullptr) != size)
        throw SerialError("A call to WideCharToMultiByte has failed.");
    return result;
}

std::wstring fromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A size of 0 leaves the result empty and skips the second call.
    std::wstring result(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

} // namespace CKavrel
