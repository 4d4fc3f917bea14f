/*
 * Fixes the numbers shared by C++ code and resource scripts as plain macros, since the resource
 * compiler, which defines RC_INVOKED, reads preprocessor lines but no C++ declarations. Apart from
 * IDC_STATIC, each id fits in 16 bits, the width WM_COMMAND carries.
 */
#pragma once

// Standard command, string and window ids; resource scripts include this file as well.
#ifdef RC_INVOKED
#include <winresrc.h>
#else
#include <windows.h>
#endif

#ifndef IDC_STATIC
// Its low word is 0xFFFF, an id that CCmdUI::DoUpdate skips.
#define IDC_STATIC (-1)
#endif

// File commands.
#define ID_FILE_NEW           0xE100
#define ID_FILE_OPEN          0xE101
#define ID_FILE_CLOSE         0xE102
#define ID_FILE_SAVE          0xE103
#define ID_FILE_SAVE_AS       0xE104
#define ID_FILE_PAGE_SETUP    0xE105
#define ID_FILE_PRINT_SETUP   0xE106
#define ID_FILE_PRINT         0xE107
#define ID_FILE_PRINT_DIRECT  0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_FILE_MRU_FILE1     0xE110
// Same number as ID_FILE_MRU_FILE1; with the inclusive last id 0xE11F the range holds 16 entries.
#define ID_FILE_MRU_FIRST     0xE110
#define ID_FILE_MRU_LAST      0xE11F

// Edit commands.
#define ID_EDIT_CLEAR     0xE120
#define ID_EDIT_CLEAR_ALL 0xE121
#define ID_EDIT_COPY      0xE122
#define ID_EDIT_CUT       0xE123
#define ID_EDIT_FIND      0xE124
#define ID_EDIT_PASTE     0xE125
#define ID_EDIT_REPLACE   0xE129
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO      0xE12B
#define ID_EDIT_REDO      0xE12C

// Window commands.
#define ID_WINDOW_NEW       0xE130
#define ID_WINDOW_ARRANGE   0xE131
#define ID_WINDOW_CASCADE   0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_TILE_VERT 0xE134
#define ID_WINDOW_SPLIT     0xE135

#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT  0xE141
#define ID_HELP_INDEX 0xE142
#define ID_HELP       0xE146
#define ID_CONTEXT_HELP 0xE145

// Equal to AFX_IDW_TOOLBAR, as the next id is to AFX_IDW_STATUS_BAR: command and bar window share
// a number, so change both together.
#define ID_VIEW_TOOLBAR   0xE800
#define ID_VIEW_STATUS_BAR 0xE801

// Strings.
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_IDLEMESSAGE 0xE001
#define AFX_IDS_HELPMODEMESSAGE 0xE002

// Control bars and panes.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST  0xE8FF
#define AFX_IDW_TOOLBAR          0xE800
#define AFX_IDW_STATUS_BAR       0xE801
#define AFX_IDW_PREVIEW_BAR      0xE802
#define AFX_IDW_RESIZE_BAR       0xE803
#define AFX_IDW_REBAR            0xE804
#define AFX_IDW_DIALOGBAR        0xE805
// The dock bars lie within the control bar range, so a RepositionBars pass over that whole range
// reaches them too.
#define AFX_IDW_DOCKBAR_TOP      0xE81B
#define AFX_IDW_DOCKBAR_LEFT     0xE81C
#define AFX_IDW_DOCKBAR_RIGHT    0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM   0xE81E
#define AFX_IDW_DOCKBAR_FLOAT    0xE81F
#define AFX_IDW_MENUBAR          0xE8FF
#define AFX_IDW_PANE_FIRST       0xE900
#define AFX_IDW_PANE_LAST        0xE9FF
// Room for 16 ids, 0xEA00 to 0xEA0F, before the vertical ones begin.
#define AFX_IDW_HSCROLL_FIRST    0xEA00
#define AFX_IDW_VSCROLL_FIRST    0xEA10
#define AFX_IDW_SIZE_BOX         0xEA20
#define AFX_IDW_PANE_SAVE        0xEA21

// Above the command ids, so child window ids counted up from here do not collide with them.
#define AFX_IDM_FIRST_MDICHILD 0xFF00
