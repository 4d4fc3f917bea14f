/*
 * Defines the library's exceptions, each pairing a message with an HRESULT. The static functions
 * only build and return an exception; throwing it is up to the caller. The printf-style ones share
 * prefixedMessage, while ComException stores the parts of a COM error and joins them when
 * message() is called.
 */
#include "kcl/Exception.h"

#include "kcl/FormatText.h"

#include <initializer_list>

namespace kcl {
namespace {

// Messages of the printf-style forms are cut to what a 2048-character buffer holds.
constexpr std::size_t kFormattedMessageChars = 2048;

// The limit applies to the formatted part alone; the prefix comes on top of it. The caller starts
// and ends args.
_bstr_t prefixedMessage(const wchar_t* prefix, const wchar_t* format, va_list args)
{
    std::wstring text(prefix);
    text += detail::formatCutV(kFormattedMessageChars, format, args);
    return _bstr_t(text.c_str());
}

// The system's text for a code, with its own trailing line end; empty when it has none.
_bstr_t systemMessageText(HRESULT code)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer, so it must go back through LocalFree. Inserts are ignored
    // because no arguments are supplied for placeholders in the system's text.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || !text)
        return _bstr_t(L"");
    _bstr_t result(text);
    LocalFree(text);
    return result;
}

// Skipping empty parts avoids blank lines: "", "a" and "b" give "a", a line break and "b".
_bstr_t joinNonEmpty(std::initializer_list<const _bstr_t*> parts)
{
    _bstr_t joined(L"");
    for (const _bstr_t* part : parts) {
        if (part->length() == 0)
            continue;
        if (joined.length() != 0)
            joined += L"\n";
        joined += *part;
    }
    return joined;
}

} // namespace

Exception::Exception() : m_message(L"Unknown reason."), m_code(E_FAIL) {}

Exception::Exception(const _bstr_t& message, HRESULT code) : m_message(message), m_code(code) {}

Exception::~Exception() = default;

// The conversion to narrow text allocates and may throw, which must not leave a noexcept function;
// null is returned then. The text belongs to m_message, so it must not be used after the exception
// is gone.
const char* Exception::what() const noexcept
{
    try {
        return static_cast<const char*>(m_message);
    } catch (...) {
        return nullptr;
    }
}

_bstr_t Exception::message() const
{
    return m_message;
}

Exception Exception::cLibraryError()
{
    return Exception(L"C library error.", E_FAIL);
}

Exception Exception::invalidParameter()
{
    return Exception(L"Invalid parameter.", E_INVALIDARG);
}

EKCL::EKCL() : Exception(L"Requested function is not supported on this platform.", E_FAIL) {}

EKCL::EKCL(const _bstr_t& message) : Exception(message, E_FAIL) {}

EKCL::~EKCL() = default;

EKCL EKCL::cannotReadFile(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    _bstr_t message = prefixedMessage(L"Cannot read from file: ", format, args);
    va_end(args);
    return EKCL(message);
}

EKCL EKCL::cannotCreateFile()
{
    return EKCL(L"Cannot create a file.");
}

EConversion::EConversion(const _bstr_t& message) : Exception(message, E_FAIL) {}

EConversion::~EConversion() = default;

EConversion EConversion::formatted(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    _bstr_t message = prefixedMessage(L"Conversion error.", format, args);
    va_end(args);
    return EConversion(message);
}

PropertyHelperException::PropertyHelperException(const _bstr_t& message) : Exception(message, E_FAIL)
{
}

PropertyHelperException::~PropertyHelperException() = default;

PropertyHelperException PropertyHelperException::badPropertyArray()
{
    return PropertyHelperException(L"Invalid property SAFEARRAY");
}

PropertyHelperException PropertyHelperException::propertyNotFound()
{
    return PropertyHelperException(L"Property not found");
}

// The base message stays empty, and the code is the one the COM error carries.
ComException::ComException(const _com_error& error, const _bstr_t& context)
    : Exception(L"", error.Error()), m_description(error.Description()), m_context(context)
{
    // An error without a description yields a null string; an empty one replaces it.
    if (!static_cast<const wchar_t*>(m_description))
        m_description = L"";
}

ComException::~ComException() = default;

// The error's own description is preferred, and the system's text for the code is looked up only
// without one. Description "Denied" with context "Open" gives two lines, "Denied" and "Open".
_bstr_t ComException::message() const
{
    const _bstr_t base = Exception::message();
    if (m_description.length() != 0)
        return joinNonEmpty({&base, &m_description, &m_context});
    const _bstr_t system = systemMessageText(code());
    return joinNonEmpty({&system, &base, &m_context});
}

} // namespace kcl
