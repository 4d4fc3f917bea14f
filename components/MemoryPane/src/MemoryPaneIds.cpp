/*
 * Gets the ids at run time from dynamic initialisers, so they are not compile-time constants and
 * cannot be used as case labels.
 */
#include "MemoryPaneIds.h"

#include <windows.h>

#include "Zfw/Msg.h"

namespace MemoryPane {

const unsigned int MID_MEMORY_UPLOAD = Zfw::Msg::requestWindowMessage("MID_MEMORY_UPLOAD");
const unsigned int MID_MEMORY_DOWNLOAD = Zfw::Msg::requestWindowMessage("MID_MEMORY_DOWNLOAD");
const unsigned int MID_ACTIVE_TASK_CANCEL_CANCEL = Zfw::Msg::requestWindowMessage("MID_ACTIVE_TASK_CANCEL_CANCEL");
const unsigned int WM_TASK_FINISHED = RegisterWindowMessageA("WM_TASK_FINISHED");

} // namespace MemoryPane
