// The board's own control commands (listed in ControlInterpreter.h).
#pragma once

namespace boardsim {

class Board;
class ControlInterpreter;

void addBoardCommands(ControlInterpreter& interpreter, Board& board);

} // namespace boardsim
