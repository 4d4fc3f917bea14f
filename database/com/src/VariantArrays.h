// The one-dimensional SAFEARRAYs of VARIANT that the library's operations take and return.
// Returned arrays have lower bound 0 and become the caller's; arrays passed in stay the caller's.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <atlbase.h>

#include <string>
#include <vector>

namespace dbo {

// The elements of a caller's array as texts, as VariantChangeType to BSTR makes them. An array
// that is null, not one-dimensional or not of VARIANT fails with "Unknown reason.".
std::vector<std::wstring> readTexts(SAFEARRAY* array);

// New arrays of VT_BSTR elements; the 8-bit form converts from the ANSI code page.
SAFEARRAY* textArray(const std::vector<std::wstring>& texts);
SAFEARRAY* textArray(const std::vector<const char*>& texts);

// A new array of VT_DISPATCH elements, each holding a further reference (or null).
SAFEARRAY* dispatchArray(const std::vector<IDispatch*>& objects);

// The VT_DISPATCH elements of an array that a call returned, which this destroys; elements of
// other types are left out.
std::vector<ATL::CComPtr<IDispatch>> takeDispatchArray(SAFEARRAY* array);

} // namespace dbo
