// The library's command ids and messages, requested by name when the library loads (the same
// name gives the same id in every module of the process). Hosts build their menus with them.
#pragma once

#include "ControlsApi.h"

namespace KavrelCtrls {

extern KAVRELCTRLS_API const unsigned int MID_REGISTER_DELETE;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_GRID_VIEW;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_CUSTOM_VIEW;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_GROUP_CATEGORIES;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_READ_ALL;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_WRITE_ALL;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_READ_SELECTED;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_WRITE_SELECTED;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_SAVE_ALL;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_SAVE_SELECTED;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_EXPAND_ALL_CATEGORIES;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_COLLAPSE_ALL_CATEGORIES;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_SELECT_ALL;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_DESELECT_ALL;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_INVERT_SELECTION;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_NUMERIC_BASE_DEC;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_NUMERIC_BASE_HEX;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_DUMP;
extern KAVRELCTRLS_API const unsigned int MID_ACTIVE_TASK_CANCEL_CANCEL;
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_ARRANGE_COLUMNS;
// Holds the id of the name "MID_HIGHLIGHT_DIFFERENCE".
extern KAVRELCTRLS_API const unsigned int MID_REGISTER_HIGHLIGHT_DIFFERENCE;
extern KAVRELCTRLS_API const unsigned int MID_ARRANGE_COLUMNS;

// Sent to the parent of a CCustomEdit when its edit ends; registered with the Windows message
// registry itself.
extern KAVRELCTRLS_API unsigned int MSG_ENDCUSTOMEDIT;

} // namespace KavrelCtrls
