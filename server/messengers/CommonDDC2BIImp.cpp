/*
 * Wraps a payload in a frame four bytes longer than itself, building the checksum while the bytes
 * are copied.
 */
#include "CommonDDC2BIImp.h"

namespace CKavrel {

ztk::auto_ptr<ztk::buffer> CommonDDC2BIImp::buildFrame(const ztk::buffer& payload, int address)
{
    const unsigned long length = payload.size();
    ztk::auto_ptr<ztk::buffer> frame(new ztk::buffer(length + 4, 0));
    ztk::buffer& bytes = *frame;
    bytes[0] = static_cast<unsigned char>(address & 0xFF);
    bytes[1] = 0x51;
    bytes[2] = static_cast<unsigned char>(0x80 | (length & 0xFF));
    // Address 0x6E with payload 01 10 gives 6E 51 82 01 10 AC.
    unsigned char checksum = bytes[0] ^ bytes[1] ^ bytes[2];
    for (unsigned long i = 0; i < length; ++i) {
        bytes[3 + i] = payload[i];
        checksum ^= payload[i];
    }
    bytes[3 + length] = checksum;
    return frame;
}

} // namespace CKavrel
