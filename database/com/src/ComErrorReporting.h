// The error road of every operation of the library's classes: the body runs inside handlers
// that turn each kind of failure into the HRESULT and the thread's error information.
//
//   STDMETHODIMP DatabaseImp::CheckObject(BSTR uid)
//   {
//       return dbo::comCall(IID_IKV_Database, [&] { findRecord(uid); });
//   }
#pragma once

#include "cmn/Exception.h"

#include <windows.h>
#include <comdef.h>

#include <exception>
#include <string>

namespace dbo {

// Installs error information with `guid` and `message` as the thread's and returns `code`;
// E_FAIL when no error-information object can be made. No source or help is set.
HRESULT reportComError(const std::wstring& message, HRESULT code, const GUID& guid) noexcept;

// The wide form of an exception's what() text (8-bit, ANSI code page).
std::wstring messageOf(const std::exception& failure);

template <class Body>
HRESULT comCall(const GUID& guid, Body&& body) noexcept
{
    try {
        body();
        return S_OK;
    } catch (const _com_error& failure) {
        const _bstr_t description = failure.Description();
        return reportComError(description.length() ? static_cast<const wchar_t*>(description) : L"",
                              failure.Error(), guid);
    } catch (const cmn::Exception& failure) {
        return reportComError(failure.message(), failure.code(), guid);
    } catch (const std::exception& failure) {
        return reportComError(messageOf(failure), E_FAIL, guid);
    } catch (...) {
        return reportComError(L"Unknown reason.", E_FAIL, guid);
    }
}

// A result pointer that must not be null.
template <class T>
void requireResult(const T* result)
{
    if (!result)
        throw cmn::Exception::invalidParameter();
}

} // namespace dbo
