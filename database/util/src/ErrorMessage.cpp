/*
 * Builds the text shown for a failed call by collecting the parts in a std::wstring and writing it
 * back to the caller's message at the end.
 */
#include "KavrelUtil/ErrorMessage.h"

#include <kcl/Conversions.h>

#include <string>

namespace KavrelUtil {
namespace {

std::wstring textOf(const _bstr_t& text)
{
    return text.length() ? std::wstring(static_cast<const wchar_t*>(text), text.length()) : std::wstring();
}

void appendPart(std::wstring& message, const std::wstring& part)
{
    // The separator goes before a part, so an empty message gets no leading blank line.
    if (!message.empty())
        message += L"\n";
    message += part;
}

} // namespace

void ExpandErrorMessage(_bstr_t& message, _com_error& error)
{
    std::wstring expanded = textOf(message);
    const std::wstring description = textOf(error.Description());
    if (!description.empty())
        appendPart(expanded, description);
    const wchar_t* system = error.ErrorMessage();
    if (system && *system && description != system)
        appendPart(expanded, system);
    // The cast makes the signed HRESULT fit %x: E_POINTER appears as "Error Code: 0x80004003".
    appendPart(expanded, kcl::format(L"Error Code: %#x", static_cast<unsigned int>(error.Error())));
    message = _bstr_t(expanded.c_str());
}

} // namespace KavrelUtil
