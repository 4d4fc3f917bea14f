// The firmware's default reset: of the 0x07 requests, the three bytes 0x07 0x22 0x03 restart
// the chip, which therefore answers nothing; every other 0x07 request goes on to the handler
// that served it before.
#pragma once

namespace boardsim {

class ChipFirmware;

void addResetDefault(ChipFirmware& firmware);

} // namespace boardsim
