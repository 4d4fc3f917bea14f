// Conversions between byte arrays and arrays of VARIANT, and of numbers in text.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>

namespace Kavrel {

// An array of VARIANT is returned as it is; any other one-dimensional array becomes a new
// VARIANT array from 0 (VT_UI1 elements copied, others left empty) that the caller owns.
HRESULT variantArrayFromBytes(SAFEARRAY* source, SAFEARRAY** result);
// The bytes of an array of VARIANT into *destination: reused when it has one dimension and room
// enough, else replaced by a new VT_UI1 array with the source's lower bound. E_FAIL on failure.
HRESULT bytesFromVariantArray(SAFEARRAY* source, SAFEARRAY** destination);
// The value as a byte; a failed conversion throws _com_error.
std::uint8_t variantToByte(const VARIANT& value);
// The value at the end of a chain of VT_BYREF | VT_VARIANT references.
const VARIANT& followReferences(const VARIANT& value);
// The array the value holds, directly or by reference; null when it holds none.
SAFEARRAY* arrayOf(const VARIANT& value);
// "0x.." in base 16, else base 10; 0 for null, empty or text with characters after the number.
std::uint32_t parseUnsignedText(const char* text);

} // namespace Kavrel
