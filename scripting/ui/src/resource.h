// Resource and control identifiers of the script dialogs library.
#pragma once

#define IDS_PROJNAME 100

#define IDD_MAINFRAME 219
#define IDD_STATIC_PAGE 202
#define IDD_FILESELECT_PAGE 203
#define IDD_LIST_PAGE 205
#define IDD_COMBO_PAGE 206
#define IDD_PROGRESS_PAGE 210
#define IDB_WIZARD 217

// The wizard.
#define IDC_PAGE_AREA 201
#define IDC_PICTURE_FRAME 203
#define IDC_WIZ_CANCEL 204
#define IDC_WIZ_NEXT 205
#define IDC_WIZ_BACK 206
#define IDC_PICTURE 220

// The pages.
#define IDC_PAGE_FRAME 201
#define IDC_STATIC_TEXT 210
#define IDC_FILESELECT_TEXT 212
// Has the same number as IDC_WIZ_NEXT: a control identifier is looked up among the children of one
// window, so it has to be unique within its own dialog, not across wizard and pages.
#define IDC_FILENAME 205
#define IDC_BROWSE 215
#define IDC_LIST_TEXT 211
#define IDC_LIST 208
#define IDC_COMBO_TEXT 213
#define IDC_COMBO 209
#define IDC_PROGRESS_TEXT 218
#define IDC_PROGRESS 217
