// Texts of caught errors, for the shell's messages and its wrapped failures.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace ErrorTexts {

// Raises a failed call's HRESULT as a _com_error with the object's error information.
inline void check(HRESULT result, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(result))
        _com_issue_errorex(result, object, interfaceId);
}

// The system's message for the code; empty when the system has none.
std::string hresultText(HRESULT code);
// The error's system message, description and source, each on its own line; empty parts left out.
std::string comErrorText(const _com_error& error);
// The text of the exception in flight: a COM error's comErrorText, a standard exception's
// what(), a toolkit exception's message, else `unknown`. Call inside a catch block only.
std::string currentText(const char* unknown);

// Runs body; any failure leaves as a std::runtime_error "head\ndetail" (detail as currentText,
// "Unknown error." for anything else).
template <class Body>
auto wrapped(const std::string& head, Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        throw std::runtime_error(head + "\n" + currentText("Unknown error."));
    }
}

// The same with a head the body may change while it runs.
template <class Body>
auto wrapped(std::string& head, Body&& body) -> decltype(body(head))
{
    try {
        return body(head);
    } catch (...) {
        throw std::runtime_error(head + "\n" + currentText("Unknown error."));
    }
}

} // namespace ErrorTexts
