/*
 * Hands an Exception to a COM caller: its message goes into the thread's error info and the log,
 * and its code is returned as the HRESULT.
 */
#include "kcl/ComErrorInfo.h"

#include "kcl/Log.h"
#include "ComPointers.h"

#include <algorithm>
#include <string>

namespace kcl {
namespace {

// The log receives at most this many characters of a message.
constexpr std::size_t kLoggedMessageChars = 99999;

void installErrorInfo(ICreateErrorInfo* created, const GUID& interfaceId, const _bstr_t& description)
{
    if (FAILED(created->SetGUID(interfaceId)) || FAILED(created->SetDescription(description)))
        return;
    detail::ErrorInfoPtr errorInfo;
    if (FAILED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&errorInfo))))
        return;
    SetErrorInfo(0, errorInfo);
}

// Fetching the message can itself throw; an empty text then takes its place.
_bstr_t messageOf(const Exception& exception)
{
    try {
        return exception.message();
    } catch (...) {
        return _bstr_t();
    }
}

} // namespace

HRESULT setComErrorInfo(const Exception& exception, const GUID& interfaceId)
{
    detail::CreateErrorInfoPtr created;
    // Without an error object nothing is logged either, and the caller gets E_FAIL instead of the
    // exception's code.
    if (FAILED(CreateErrorInfo(&created)))
        return E_FAIL;
    const _bstr_t message = messageOf(exception);
    installErrorInfo(created, interfaceId, message);

    // An empty _bstr_t yields a null pointer, which std::wstring cannot be built from.
    const wchar_t* text = message;
    const std::wstring logged(text ? text : L"", std::min<std::size_t>(message.length(), kLoggedMessageChars));
    Log::error(1, logged.c_str());
    return exception.code();
}

} // namespace kcl
