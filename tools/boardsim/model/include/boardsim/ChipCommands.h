// The control commands of the DDC/CI chips on the board's I2C bus (addresses 7-bit
// hexadecimal, register addresses and bytes hexadecimal, counts and times decimal):
//   chip add <addr>                        a DDC/CI chip (DdcChip) at the address
//   chip id <addr> <text>                  its device id
//   chip busy <addr> <ms>                  the time before an answer is ready
//   chip set <addr> <reg> <byte>...        chip get <addr> <reg> <count>
//   chip fault <addr> null|checksum|length|none <n>    chip fault <addr> late <n> <ms>
//   chip fault <addr> off
//   chip print <addr> <byte>...            a print (0x0D ...) ahead of the next request's answer
//   chip unasked <addr> <byte>...          a message on the next read, asked or not
//   chip printfor <addr> <ms> <byte>...    the message on every read for the time after the next request
//   chip stats <addr>                      "answered=<n> rejected=<n>"
#pragma once

namespace boardsim {

class Board;
class ControlInterpreter;

void addChipCommands(ControlInterpreter& interpreter, Board& board);

} // namespace boardsim
