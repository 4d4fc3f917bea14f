// The DDC/CI host frame that every DDC link sends to a display controller: destination address,
// the host's source address 0x51, 0x80 | payload length, the payload, and the XOR of all of them.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/buffer.h>

namespace CKavrel {

class CommonDDC2BIImp {
public:
    // Only the low 8 bits of the address and of the payload length are used.
    static ztk::auto_ptr<ztk::buffer> buildFrame(const ztk::buffer& payload, int address);
};

} // namespace CKavrel
