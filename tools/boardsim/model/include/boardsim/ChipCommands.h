// The control commands of the DDC/CI chips on the board's I2C bus (addresses 7-bit
// hexadecimal, register addresses and bytes hexadecimal, counts and times decimal):
//   chip add <addr>                        a DDC/CI chip (DdcChip) at the address
//   chip id <addr> <text>...               its device id (the words joined by single spaces)
//   chip busy <addr> <ms>                  the time before an answer is ready
//   chip set <addr> <reg> <byte>...        chip get <addr> <reg> <count>
//   chip fault <addr> null|checksum|length|none <n>    chip fault <addr> late <n> <ms>
//   chip fault <addr> off                  chip fault <addr> nak|wronglength|wrongfirst|wrongecho <n>
//                                          [after <k>] (the first k answers whole)
//   chip reg-...                           the register requests' pair (boardsim/RegisterFirmware.h)
//   chip print <addr> <byte>...            a print (0x0D ...) ahead of the next request's answer
//   chip unasked <addr> <byte>...          a message on the next read, asked or not
//   chip printfor <addr> <ms> <byte>...    the message on every read for the time after the next request
//   chip stats <addr>                      "answered=<n> rejected=<n>"
//   chip smt <addr>                        gives the chip its SMT side (messages starting 0xFE)
//   chip smt-fault <addr> wait|restart <ms>    chip smt-fault <addr> error <code>
//   chip smt-fault <addr> wrong            the next SMT message gets a reply of the wrong kind
//   chip smt-open <addr>                   the SMT transactions open now
//   chip smt-route <addr> <route>          a chip behind the route (decimal), reached by 0x41
//   chip smt-serial <addr>                 port 8's serial-one command 0x36 answered by the chip's firmware
//   chip smt-serial-side|-incoming|-written <addr> ...   port 8's 0x36 and 0x37 on a serial line (SmtSerialSide)
// and of the bus behind the chips, where port 8 of their SMT sides reaches a display:
//   display add ddc|registers <addr>       a display's DDC/CI (DdcResponder) or a register file
//   display message <addr> <byte>...       the display's next reply message
//   display log                            the bus transactions since the last log
#pragma once

namespace boardsim {

class Board;
class ControlInterpreter;

void addChipCommands(ControlInterpreter& interpreter, Board& board);

} // namespace boardsim
