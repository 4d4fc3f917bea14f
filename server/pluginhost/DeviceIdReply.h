// The device id exchange with a board's firmware: the request over a stream (serial-one) and
// over DDC (DDC2Bi), and the checks of their replies.
#pragma once

#include <comdef.h>

#include <vector>

namespace CKavrel {

// The two's complement of the 8-bit sum: the bytes and their checksum add up to 0.
unsigned char serialOneChecksum(const unsigned char* bytes, size_t count);
// "Invalid parameter." unless 0 <= address <= 255.
void requireDeviceIdAddress(long address);
// 0x04, 0x30, address, checksum.
std::vector<unsigned char> streamDeviceIdRequest(long address);
// The id of a complete stream reply (length byte first); EFactory "Invalid response received
// from the board" when its length, checksum or command byte is wrong.
_bstr_t streamDeviceId(const std::vector<unsigned char>& reply);
// The id of a DDC reply (at least 6 bytes, 0x30 at index 4).
_bstr_t ddcDeviceId(const std::vector<unsigned char>& reply);
// A new array of the values as VT_I4 elements.
SAFEARRAY* integerMessage(const std::vector<unsigned char>& bytes);
// The bytes of a byte array (empty for a null array).
std::vector<unsigned char> messageBytes(SAFEARRAY* message);

} // namespace CKavrel
