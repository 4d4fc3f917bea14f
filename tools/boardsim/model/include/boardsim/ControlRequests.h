// The firmware's control requests beyond the plain acknowledgement: the chip restarts on the
// default reset's second request (07 22 03) and sends no answer to it.
#pragma once

#include "boardsim/ChipFirmware.h"

namespace boardsim {

void addControlRequests(ChipFirmware& firmware);

} // namespace boardsim
