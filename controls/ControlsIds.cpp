/*
 * Defines the ids the library exports, each filled by a run-time call while the module's static
 * objects are constructed, before DllMain's attach code runs. The header has to stay included: its
 * extern declarations give these const variables external linkage and the export attribute. The
 * values aren't compile-time constants, so a case label can't use them, and a static initializer
 * in another source file of the library may still read zero.
 */
#include "ControlsIds.h"

#include <windows.h>

#include "Zfw/Msg.h"

namespace KavrelCtrls {

namespace {

unsigned int named(const char* name)
{
    return Zfw::Msg::requestWindowMessage(name);
}

} // namespace

const unsigned int MID_REGISTER_DELETE = named("MID_REGISTER_DELETE");
const unsigned int MID_REGISTER_GRID_VIEW = named("MID_REGISTER_GRID_VIEW");
const unsigned int MID_REGISTER_CUSTOM_VIEW = named("MID_REGISTER_CUSTOM_VIEW");
const unsigned int MID_REGISTER_GROUP_CATEGORIES = named("MID_REGISTER_GROUP_CATEGORIES");
const unsigned int MID_REGISTER_READ_ALL = named("MID_REGISTER_READ_ALL");
const unsigned int MID_REGISTER_WRITE_ALL = named("MID_REGISTER_WRITE_ALL");
const unsigned int MID_REGISTER_READ_SELECTED = named("MID_REGISTER_READ_SELECTED");
const unsigned int MID_REGISTER_WRITE_SELECTED = named("MID_REGISTER_WRITE_SELECTED");
const unsigned int MID_REGISTER_SAVE_ALL = named("MID_REGISTER_SAVE_ALL");
const unsigned int MID_REGISTER_SAVE_SELECTED = named("MID_REGISTER_SAVE_SELECTED");
const unsigned int MID_REGISTER_EXPAND_ALL_CATEGORIES = named("MID_REGISTER_EXPAND_ALL_CATEGORIES");
const unsigned int MID_REGISTER_COLLAPSE_ALL_CATEGORIES = named("MID_REGISTER_COLLAPSE_ALL_CATEGORIES");
const unsigned int MID_REGISTER_SELECT_ALL = named("MID_REGISTER_SELECT_ALL");
const unsigned int MID_REGISTER_DESELECT_ALL = named("MID_REGISTER_DESELECT_ALL");
const unsigned int MID_REGISTER_INVERT_SELECTION = named("MID_REGISTER_INVERT_SELECTION");
const unsigned int MID_REGISTER_NUMERIC_BASE_DEC = named("MID_REGISTER_NUMERIC_BASE_DEC");
const unsigned int MID_REGISTER_NUMERIC_BASE_HEX = named("MID_REGISTER_NUMERIC_BASE_HEX");
const unsigned int MID_REGISTER_DUMP = named("MID_REGISTER_DUMP");
const unsigned int MID_ACTIVE_TASK_CANCEL_CANCEL = named("MID_ACTIVE_TASK_CANCEL_CANCEL");
const unsigned int MID_REGISTER_ARRANGE_COLUMNS = named("MID_REGISTER_ARRANGE_COLUMNS");
// The requested name lacks the REGISTER_ of the variable, so code that asks for this id by name
// must spell it as here.
const unsigned int MID_REGISTER_HIGHLIGHT_DIFFERENCE = named("MID_HIGHLIGHT_DIFFERENCE");
const unsigned int MID_ARRANGE_COLUMNS = named("MID_ARRANGE_COLUMNS");

// RegisterWindowMessageA gives a value from 0xC000 to 0xFFFF, the same for this string in every
// process of the session, or zero when it fails.
unsigned int MSG_ENDCUSTOMEDIT = RegisterWindowMessageA("MSG_ENDCUSTOMEDIT");

} // namespace KavrelCtrls
