// The dump module's resource ids.
#pragma once

// Numbers by which the module's code asks for its strings, such as the popup's title, and its
// icon.
#define IDS_DUMP_NAME 1
#define IDS_DUMP_DESCRIPTION 2
#define IDS_DUMP_OPTIONS 3
#define IDS_DUMP_CLEAR 4
#define IDS_DUMP_MENU 5
#define IDS_DUMP_COMPONENT 100

#define IDR_DUMP_CONTEXT 15
#define IDD_DUMP_OPTIONS 203
#define IDD_DUMP_VIEW 204
#define IDC_DUMP_TEXT 202
#define IDC_DUMP_DISPATCHERS 205
#define IDC_DUMP_FILTERS 208
#define IDI_DUMP 209
