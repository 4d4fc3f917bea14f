// The board's control channel for tests: one command line in, one reply line out
// ("ok", "ok <data>" or "error <reason>"), run under the board's lock.
//
// Board commands (addresses are 7-bit hexadecimal, bytes hexadecimal, counts decimal):
//   reset                                   the whole board back to its start
//   i2c add registers|edid|ddc <addr> [size]
//   i2c add ledbl <addr> [index register's sub-address, default 10]
//   i2c remove <addr>
//   i2c set <addr> <reg> <byte>...          i2c get <addr> <reg> <count>
//   i2c nack <addr> address|byte <n>|off    i2c stretch <addr> <microseconds>
//   i2c stuck sda|scl low|high|off          i2c log (and clear)    i2c master
//   ddc reply <addr> <byte>...              ddc message <addr> <payload byte>...
//   ledbl set <addr> <index> <offset> <byte>...   ledbl get <addr> <index> <offset> <count>
//   ledbl direct <addr> <sub> <byte>...     ledbl direct-get <addr> <sub> <count>
//   ledbl index <addr>                      ledbl log <addr> (the byte accesses, and clear)
//   pipe send <byte>...                     pipe received (and clear)
//   pipe delay <ms>   pipe drop <n>   pipe corrupt <n>   pipe close   pipe close-after <n>
//   pipe late <ms> [n] (the next n chunks, default 1)
//   pipe ahead <byte>...  pipe behind <byte>...   bytes right before or after the next chunk, in it
//   pipe echo on|off  pipe hold on|off      pipe connected
//   chip ...                                the DDC/CI chips (ChipCommands.h)
//   ram-... ram-window ...                  the chips' memories, I2C memory windows (RamCommands.h)
//   i2creg ...                              the I2C register chips (I2cRegisterCommands.h)
// A program hosting the board adds its own commands.
#pragma once

#include "boardsim/Board.h"
#include "boardsim/HexText.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace boardsim {

class ControlInterpreter {
public:
    using Words = std::vector<std::string>;
    // Gets the words after the command word; returns the reply's data; throws CommandError.
    using Handler = std::function<std::string(const Words& arguments)>;

    explicit ControlInterpreter(Board& board);

    void add(const std::string& command, Handler handler);
    std::string execute(const std::string& line);
    // Runs the commands separated by ";" in order (empty ones skipped); their replies are dropped.
    void executeAll(const std::string& commands);

private:
    Board& m_board;
    std::map<std::string, Handler> m_handlers;
};

} // namespace boardsim
