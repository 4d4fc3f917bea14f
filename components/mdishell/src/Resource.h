/*
 * Numbers the strings, bitmaps, accelerators, toolbar and dialog that the shell loads from its own
 * module. The code passes these numbers and the resource script has to use the same ones, so a
 * value can change only in both together. Equal numbers do not collide across resource types,
 * because Windows looks a resource up by type and id.
 */
#pragma once

// The shell module's own resources.
#define IDS_COMPONENT_NAME        1001
#define IDS_COMPONENT_DESCRIPTION 1002
#define IDS_MENU_FILE             1003
#define IDS_MENU_EDIT             1004
#define IDS_MENU_VIEW             1005
#define IDS_MENU_TOOLS            1006
#define IDS_MENU_WINDOW           1007
#define IDS_MENU_HELP             1008
#define IDS_COMMAND_PAGE          1009
#define IDS_EDIT_CUT              1010
#define IDS_EDIT_COPY             1011
#define IDS_EDIT_PASTE            1012
#define IDS_EDIT_UNDO             1013
#define IDS_APP_EXIT              1014
#define IDS_VIEW_STATUS_BAR       1016
#define IDS_BARS_CUSTOMIZE        1017
#define IDS_WINDOW_CASCADE        1019
#define IDS_WINDOW_TILE           1020
#define IDS_VIEW_WORKBOOK         1023
#define IDS_EDIT_REDO             1024
#define IDS_FILE_PRINT            1026
#define IDS_FILE_PRINT_PREVIEW    1027
#define IDS_FILE_PRINT_SETUP      1028
#define IDS_WINDOW_CLOSE          1029
#define IDS_WINDOW_CLOSE_ALL      1030
#define IDS_STANDARD_TOOLBAR      1036
#define IDS_EDIT_GROUP            1037

#define IDB_EDIT_UNDO             1013
#define IDB_EDIT_REDO             1024

// Shares 128 with the toolbar below, which is a different resource type.
#define IDR_MAIN_ACCELERATORS     128
// The shell's own toolbar resource and its bitmap.
#define IDR_SHELL_TOOLBAR         128
#define IDS_MENU_BAR_TITLE        20619
#define IDS_CUSTOMIZE_SHEET       20538
#define IDD_TOOLBARS_PAGE         26007

// Commands of the accelerator table that MFC's headers do not name here.
#define ID_MDI_NEXT_CHILD         548
#ifndef ID_NEXT_PANE
// MFC's headers define the two pane ids together, so the test on the first covers both.
#define ID_NEXT_PANE              0xE150
#define ID_PREV_PANE              0xE151
#endif
