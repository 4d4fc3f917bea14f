/*
 * Asks for both ids by name during static initialisation; as run-time values they cannot be case
 * labels.
 */
#include "ScriptPadIds.h"

#include "Zfw/Msg.h"

namespace ScriptPad {

const unsigned int MID_EXECUTE_SCRIPT = Zfw::Msg::requestWindowMessage("MID_EXECUTE_SCRIPT");
const unsigned int MID_EXECUTE_FINISHED = Zfw::Msg::requestWindowMessage("MID_EXECUTE_FINISHED");

} // namespace ScriptPad
