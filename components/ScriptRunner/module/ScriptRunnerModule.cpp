// The script runner module's entry points: the MFC extension library's attach and detach, the
// registered command id it shares with the script editor, and CreateComponentInstance.
#include "Zfw/Mfc/ComponentModule.h"

#include "ClassFactory.h"
#include "Zfw/Msg.h"

namespace {

const unsigned int MID_EXECUTE_SCRIPT = Zfw::Msg::requestWindowMessage("MID_EXECUTE_SCRIPT");

} // namespace

ZFW_MFC_COMPONENT_MODULE(ScriptRunner::createComponentInstance)
