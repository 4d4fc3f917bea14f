// The library's exceptions: a wide message plus an HRESULT, so that a COM method can return a
// caught failure and describe it in one step (see ComErrorInfo.h).
#pragma once

#include <windows.h>
#include <comdef.h>

#include <exception>

namespace kcl {

class Exception : public std::exception {
public:
    // "Unknown reason." with E_FAIL: what the catch-all handlers of COM methods report.
    Exception();
    Exception(const _bstr_t& message, HRESULT code);
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    // The message in the ANSI code page, converted on the first call and kept with the
    // message; null when there is no message.
    const char* what() const noexcept override;
    virtual _bstr_t message() const;
    HRESULT code() const { return m_code; }

    // "C library error." with E_FAIL.
    static Exception cLibraryError();
    // "Invalid parameter." with E_INVALIDARG.
    static Exception invalidParameter();

private:
    _bstr_t m_message;
    HRESULT m_code;
};

// The library's own failures; E_FAIL in every form.
class EKCL : public Exception {
public:
    // "Requested function is not supported on this platform."
    EKCL();
    explicit EKCL(const _bstr_t& message);
    EKCL(const EKCL& other) = default;
    ~EKCL() override;

    // "Cannot read from file: " followed by the printf-style text.
    static EKCL cannotReadFile(const wchar_t* format, ...);
    // "Cannot create a file."
    static EKCL cannotCreateFile();
};

// A text that does not convert to the number asked for; E_FAIL in every form.
class EConversion : public Exception {
public:
    explicit EConversion(const _bstr_t& message);
    EConversion(const EConversion& other) = default;
    ~EConversion() override;

    // "Conversion error." directly followed by the printf-style text.
    static EConversion formatted(const wchar_t* format, ...);
};

// Failures of kcl::PropertyHelper; E_FAIL in every form.
class PropertyHelperException : public Exception {
public:
    explicit PropertyHelperException(const _bstr_t& message);
    PropertyHelperException(const PropertyHelperException& other) = default;
    ~PropertyHelperException() override;

    // "Invalid property SAFEARRAY"
    static PropertyHelperException badPropertyArray();
    // "Property not found"
    static PropertyHelperException propertyNotFound();
};

// A caught _com_error with the thrower's context; keeps the error's HRESULT.
class ComException : public Exception {
public:
    ComException(const _com_error& error, const _bstr_t& context);
    ComException(const ComException& other) = default;
    ~ComException() override;

    // The non-empty parts joined by "\n": the base message, the error's description and the
    // context; without a description, the system text of the code takes the description's
    // place ahead of the base message.
    _bstr_t message() const override;

    const _bstr_t& description() const { return m_description; }
    const _bstr_t& context() const { return m_context; }

private:
    _bstr_t m_description;
    _bstr_t m_context;
};

} // namespace kcl
