// The command and message ids of the console module, bound by name while the module loads, so
// that every module requesting a name gets the same id.
#pragma once

namespace Console {

extern const unsigned int MID_CONSOLE_CLEARLOG;
extern const unsigned int MID_CONSOLE_RECEIVEPRINT;
extern const unsigned int MID_CONSOLE_LOGSETTING;
// The first of kMenuRangeCount consecutive ids each; the last is the first plus 99.
extern const unsigned int MID_MENU_PROJECT_START;
extern const unsigned int MID_MENU_COMPONENT_START;
extern const unsigned int MID_MENU_COMMAND_START;
// Sent by the command worker to its console view: the end of a line, a piece of its output.
extern const unsigned int MID_EXECUTE_COMMAND_FINISHED;
extern const unsigned int MID_EXECUTE_COMMAND_OUTPUT;

inline constexpr unsigned int kMenuRangeCount = 100;

} // namespace Console
