// What the console's calls into the object model share: raising a failed call with the callee's
// error information, the string arrays that carry property filters and command parameters, and
// the walk over an array of objects that a call returned.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kcl/VariantArray.h"

namespace Console {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// Raises a failed HRESULT as _com_error with the error information of the object's interface.
void checkCall(HRESULT hr, IUnknown* object, const IID& interfaceId);

// A one-dimensional array of VT_BSTR variants holding the texts in order: a property filter
// (name, value, name, value) or a command's parameter texts.
SafeArrayHolder textArray(std::initializer_list<const wchar_t*> texts);
SafeArrayHolder textArray(const std::vector<_bstr_t>& texts);

// Takes the array over and hands each element's object, in order, to `visit`; an element that
// holds no object, or a failure of `visit`, raises _com_error and ends the walk.
void forEachObject(SAFEARRAY* array, const std::function<void(IUnknown*)>& visit);

// The text in the ANSI code page; empty for an absent text.
std::string ansiText(const _bstr_t& text);

// Ordinal comparison of two texts: code unit by code unit, the shorter first when one begins the
// other, an absent text as the empty one.
bool ordinalLess(const _bstr_t& a, const _bstr_t& b);
bool ordinalEqual(const _bstr_t& a, const _bstr_t& b);
struct OrdinalLess {
    bool operator()(const _bstr_t& a, const _bstr_t& b) const { return ordinalLess(a, b); }
};

} // namespace Console
