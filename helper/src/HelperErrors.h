// The error road of every operation of the library's classes. The body runs after the thread's
// error information is cleared; a failure becomes the HRESULT and new error information whose
// source is the class's versioned ProgID from the registry and whose GUID is the interface's.
//
//   STDMETHODIMP BufferAccessorImp::Clear()
//   {
//       return helperCall(CLSID_BufferAccessor, IID_IKV_Buffer, [&] { m_image.clear(); });
//   }
#pragma once

#include <kcl/Exception.h>
#include <ztk/exception.h>

#include <atlcom.h>
#include <comdef.h>

#include <exception>
#include <string>

namespace CKavrel {

// Installs error information and returns code; only the code when no error object can be made.
HRESULT reportHelperError(REFCLSID clsid, REFIID iid, HRESULT code, const std::wstring& message) noexcept;

// The system's text for a code without its line end; empty when the system has none.
std::wstring systemText(HRESULT code);

// The system text, the description and the source of a COM error, joined by line breaks.
std::wstring comErrorMessage(const _com_error& error);

// A failed call into another object: raises kcl::Exception with the call's HRESULT and the
// description of the error information the object left (the system text when it left none).
void checkCall(HRESULT hr, IUnknown* object, REFIID iid);

template <class Body>
HRESULT helperCall(REFCLSID clsid, REFIID iid, Body&& body) noexcept
{
    SetErrorInfo(0, nullptr);
    try {
        body();
        return S_OK;
    } catch (const _com_error& failure) {
        try {
            return reportHelperError(clsid, iid, failure.Error(), comErrorMessage(failure));
        } catch (...) {
            return failure.Error();
        }
    } catch (const ATL::CAtlException& failure) {
        try {
            return reportHelperError(clsid, iid, failure.m_hr, systemText(failure.m_hr));
        } catch (...) {
            return failure.m_hr;
        }
    } catch (const kcl::Exception& failure) {
        try {
            const _bstr_t message = failure.message();
            return reportHelperError(clsid, iid, failure.code(),
                                     message.length() ? static_cast<const wchar_t*>(message) : L"");
        } catch (...) {
            return failure.code();
        }
    } catch (const ztk::exception& failure) {
        try {
            return reportHelperError(clsid, iid, E_FAIL,
                                     static_cast<const wchar_t*>(_bstr_t(failure.get_message().c_str())));
        } catch (...) {
            return E_FAIL;
        }
    } catch (const std::exception& failure) {
        try {
            return reportHelperError(clsid, iid, E_FAIL, static_cast<const wchar_t*>(_bstr_t(failure.what())));
        } catch (...) {
            return E_FAIL;
        }
    } catch (...) {
        return reportHelperError(clsid, iid, E_UNEXPECTED, L"Unexpected error.");
    }
}

} // namespace CKavrel
