/*
 * Wraps the current 0x07 handler so that exactly 07 22 03 gets an empty reply. Call it after that
 * handler is installed, because the wrapper keeps a copy.
 */
#include "boardsim/ResetFirmware.h"

#include "boardsim/ChipFirmware.h"

namespace boardsim {

void addResetDefault(ChipFirmware& firmware)
{
    const ChipFirmware::Handler before = firmware.handler(0x07);
    firmware.setHandler(0x07, [before](const ChipFirmware::Bytes& message) {
        if (message == ChipFirmware::Bytes{0x07, 0x22, 0x03})
            return ChipFirmware::Bytes{};
        return before ? before(message) : ChipFirmware::Bytes{};
    });
}

} // namespace boardsim
