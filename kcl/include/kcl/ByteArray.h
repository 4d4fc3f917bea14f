// Byte data as it crosses COM: a one-dimensional SAFEARRAY of VARIANT, lower bound 0, one
// VT_UI1 element per byte.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/buffer.h>

#include <windows.h>
#include <comdef.h>

namespace kcl {

// A new array owned by the caller; null when it cannot be built.
SAFEARRAY* toSafeArray(const unsigned char* bytes, int length);

// Reading leaves the caller's array unlocked and intact. Raise _com_error: E_INVALIDARG for
// elements that are not VARIANT or a lower bound above 0, and the conversion's HRESULT for
// an element that is no byte.
ztk::auto_ptr<ztk::buffer> toBuffer(SAFEARRAY* array);
// The destination must have room for every element; bytes written before a failure stay.
void copyFromSafeArray(SAFEARRAY* array, unsigned char* destination);

} // namespace kcl
