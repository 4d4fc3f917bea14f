#pragma once

// Check-box pictures (15 x 15).
#define IDB_CHECKBOX_CHECKED 2008
#define IDB_CHECKBOX_UNCHECKED 2010
#define IDB_CHECKBOX_UNCHECKED_GRAYED 2011
#define IDB_CHECKBOX_CHECKED_GRAYED 2012

// Cursors.
#define IDC_CURSOR_12X9 2013
#define IDC_CURSOR_9X12 2014
#define IDC_CURSOR_12X12 2015
#define IDC_CURSOR_21X17 2016

// Header check box (12 x 12).
#define IDB_HEADER_UNCHECKED 1010
#define IDB_HEADER_CHECKED 1011

// Commands of the inline rich editor's context menu.
#define IDS_EDIT_CUT 1012
#define IDS_EDIT_COPY 1013
#define IDS_EDIT_PASTE 1014
