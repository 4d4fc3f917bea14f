/*
 * Resource ids; the IDS_ ones are the texts of the 3-D tab window's context menu.
 */
#pragma once

#define IDB_PIN_RELEASED 102
#define IDB_PIN_PRESSED 103
#define IDS_HIDE 12
#define IDS_TAB_POSITION 16
#define IDS_TAB_LEFT 17
#define IDS_TAB_RIGHT 18
#define IDS_TAB_TOP 19
#define IDS_TAB_BOTTOM 20
