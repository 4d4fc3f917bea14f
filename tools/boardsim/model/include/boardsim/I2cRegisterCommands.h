// The control commands of the I2C register chips (I2cRegisterSlaves.h); addresses 7-bit
// hexadecimal, register addresses and values hexadecimal:
//   i2creg add <addr>                           a chip speaking the two-byte header protocol
//   i2creg add-wide <addr> <address bytes> <data bytes> le|be le|be
//                                               a chip with plain address and data bytes in
//                                               those byte orders (address, then data)
//   i2creg set <addr> <reg> <value>             i2creg get <addr> <reg>
//   i2creg log <addr>                           the accesses since the last log
#pragma once

namespace boardsim {

class Board;
class ControlInterpreter;

void addI2cRegisterCommands(ControlInterpreter& interpreter, Board& board);

} // namespace boardsim
