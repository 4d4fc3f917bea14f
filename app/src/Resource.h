// Resource ids of the GUI program.
#pragma once

// Strings.
#define IDS_COMPONENT_NAME 1
#define IDS_COMPONENT_DESCRIPTION 2
#define IDS_APP_NAME 3
#define IDS_HELP_POPUP 4
#define IDS_HELP_ABOUT 5
#define IDS_COMPANY_NAME 6
#define IDS_WEB_ADDRESS 7
#define IDS_HELP_CONTENTS 8
#define IDS_STANDARD_TOOLBAR 9
#define IDS_VIEW_POPUP 10
#define IDS_VIEW_WORKSPACE 11
#define IDS_USER_GUIDE_FILE 13
#define IDS_HELP_BUG 14
#define IDS_HELP_NEWS 15
#define IDS_HELP_GROUP 3147
#define IDS_ABOUT_BUTTON 28003

// Command bitmaps of the toolbar.
#define IDB_HELP_CONTENTS 8
#define IDB_ABOUT_BUTTON 28003

#define IDI_APPLICATION_ICON 128

// The Application page of the options dialog.
#define IDD_APP_SETTINGS_PAGE 131
#define IDC_LOAD_LAST_PROJECT 1000
#define IDC_DONT_SHOW_UPDATE 1003
#define IDC_DONT_SHOW_DB_UPDATE 1004
#define IDC_DONT_SHOW_NEWS 1005
#define IDC_MARK_PENDING_REGISTERS 1006

// The About box.
#define IDD_ABOUT 28004
#define IDC_ABOUT_VERSION 1000

// The stop icon of the transaction list.
#define IDI_TRANSACTION_STOP 133

// The update check's dialogs.
#define IDD_UPDATE 145
#define IDD_UPDATE_DB 147
#define IDC_UPDATE_DONT_SHOW 1000
#define IDC_UPDATE_INSTALLED 1001
#define IDC_UPDATE_LINK 1002
#define IDC_UPDATE_PUBLISHED 1003
#define IDC_UPDATE_DB_TEXT 1004
#define IDC_UPDATE_DB_LINK 1008
