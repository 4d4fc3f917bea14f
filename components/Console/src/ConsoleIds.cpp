/*
 * Requests the module's message and command ids by name during static initialization.
 */
#include "ConsoleIds.h"

#include "Zfw/Msg.h"

namespace Console {

// These values are known only at run time, so they can't serve as case labels, and another file's
// static initializer must not rely on them being set.
const unsigned int MID_CONSOLE_CLEARLOG = Zfw::Msg::requestWindowMessage("MID_CONSOLE_CLEARLOG");
const unsigned int MID_CONSOLE_RECEIVEPRINT = Zfw::Msg::requestWindowMessage("MID_CONSOLE_RECEIVEPRINT");
const unsigned int MID_CONSOLE_LOGSETTING = Zfw::Msg::requestWindowMessage("MID_CONSOLE_LOGSETTING");
const unsigned int MID_MENU_PROJECT_START =
    Zfw::Msg::requestWindowMessageRange("MID_MENU_PROJECT_START", kMenuRangeCount);
const unsigned int MID_MENU_COMPONENT_START =
    Zfw::Msg::requestWindowMessageRange("MID_MENU_COMPONENT_START", kMenuRangeCount);
const unsigned int MID_MENU_COMMAND_START =
    Zfw::Msg::requestWindowMessageRange("MID_MENU_COMMAND_START", kMenuRangeCount);
const unsigned int MID_EXECUTE_COMMAND_FINISHED = Zfw::Msg::requestWindowMessage("MID_EXECUTE_COMMAND_FINISHED");
const unsigned int MID_EXECUTE_COMMAND_OUTPUT = Zfw::Msg::requestWindowMessage("MID_EXECUTE_COMMAND_OUTPUT");

} // namespace Console
