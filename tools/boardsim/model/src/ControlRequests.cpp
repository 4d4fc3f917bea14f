/*
 * Registers a handler for request 0x07 that leaves exactly 07 22 03 unanswered and acknowledges
 * other messages.
 */
#include "boardsim/ControlRequests.h"

namespace boardsim {

void addControlRequests(ChipFirmware& firmware)
{
    firmware.setHandler(0x07, [](const ChipFirmware::Bytes& message) {
        const bool restart = message == ChipFirmware::Bytes{0x07, 0x22, 0x03};
        return restart ? ChipFirmware::Bytes{} : ChipFirmware::Bytes{ChipFirmware::kWriteDone};
    });
}

} // namespace boardsim
