// The control commands of the chips' memories (RamFirmware) and of the I2C memory windows
// (I2cMemoryWindow); chip and slave addresses 7-bit hexadecimal, memory addresses and bytes
// hexadecimal, counts decimal:
//   ram-set <chip> <addr> <byte>...           ram-get <chip> <addr> <count>
//   ram-space-set <chip> <index> <addr> <byte>...    ram-space-get <chip> <index> <addr> <count>
//   ram-nvram-set <chip> <addr> <byte>...     ram-nvram-get <chip> <addr> <count>
//   ram-window add <addr>                     a 0x2000-byte memory window at the address
//   ram-window set <addr> <offset> <byte>...  ram-window get <addr> <offset> <count>
#pragma once

namespace boardsim {

class Board;
class ControlInterpreter;

void addRamCommands(ControlInterpreter& interpreter, Board& board);

} // namespace boardsim
