// The chip firmware behind the byte pipe in serial-one framing (SerialOneFrontEnd), with the
// fast block: once a 0x10 has armed the flash, the next bytes on the pipe are the block image
// (A31..0 N31..0 data 00 00 C15..0), unframed, and the flash's answer goes back framed.
#pragma once

#include "boardsim/FlashFirmware.h"
#include "boardsim/SerialOneFrontEnd.h"

#include <memory>

namespace boardsim {

class FlashPipeFrontEnd {
public:
    using Bytes = ChipFirmware::Bytes;

    FlashPipeFrontEnd(std::shared_ptr<ChipFirmware> firmware, std::shared_ptr<FlashFirmware> flash);

    Bytes received(const uint8_t* data, size_t count);

private:
    SerialOneFrontEnd m_serialOne;
    std::shared_ptr<FlashFirmware> m_flash;
    Bytes m_block;
    bool m_inBlock = false;
};

} // namespace boardsim
