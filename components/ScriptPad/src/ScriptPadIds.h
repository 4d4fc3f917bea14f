// The script editing module's command ids, bound by name while the module loads.
#pragma once

namespace ScriptPad {

extern const unsigned int MID_EXECUTE_SCRIPT;
// Sent by the script worker to its view: wParam 1 success, 0 failure (lParam the error text).
extern const unsigned int MID_EXECUTE_FINISHED;

} // namespace ScriptPad
