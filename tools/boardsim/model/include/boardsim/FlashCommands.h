// The control commands of the chips' flash (FlashFirmware), chip addresses as for "chip":
//   flash add <chip> [size] [sector size]   the chip's firmware serves the flash requests (hex sizes,
//                                           default 100000 and 1000)
//   flash get <chip> <addr> <count>         flash set <chip> <addr> <byte>...
//   flash crc <chip> <addr> <count>         the CRC-16 of a range, as the board computes it
//   flash buffer <chip> <addr> <count>      the chip buffer's bytes
//   flash id <chip> <manufacturer> <device>
//   flash fault <chip> corrupt|refuse|withhold <n>    flash fault <chip> off
//   flash loaded <chip>                     the data bytes that reached the chip buffer or came as raw blocks
//   flash serial-one <chip>                 the chip behind the byte pipe in serial-one framing, with fast blocks
#pragma once

namespace boardsim {

class Board;
class ControlInterpreter;

void addFlashCommands(ControlInterpreter& interpreter, Board& board);

} // namespace boardsim
