// The exception base of the libraries that report to COM: a message and an HRESULT.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <exception>
#include <string>

namespace cmn {

class Exception : public std::exception {
public:
    Exception() : m_message(L"Unknown reason."), m_code(E_FAIL) {}
    Exception(HRESULT code, const _bstr_t& message) : m_message(message), m_code(code) {}

    static Exception invalidParameter() { return Exception(E_INVALIDARG, L"Invalid parameter."); }

    ~Exception() override = default;

    // what() is left as the standard library's: callers that report to COM use message().
    virtual std::wstring message() const
    {
        const wchar_t* text = m_message;
        return text ? text : L"";
    }

    HRESULT code() const { return m_code; }

protected:
    _bstr_t m_message;
    HRESULT m_code;
};

} // namespace cmn
