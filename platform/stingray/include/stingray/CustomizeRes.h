// Resource ids of the docking kit's customisation sheet; its resource script includes this file.
#pragma once

#define IDD_SEC_TOOLBARS_PAGE 20508  // the toolbars page
#define IDD_SEC_TOOLBAR_CMD_PAGE 20509  // the commands page

#define IDC_SEC_BTN_GROUP 43093    // commands page: the frame holding a group's toolbar
#define IDC_SEC_TOOLBAR_LIST 43094  // toolbars page: the check list; commands page: the categories
#define IDC_SEC_DESCRIPTION 43095  // commands page: the selected button's description
#define IDC_SEC_NAME_LABEL 43097
#define IDC_SEC_NEW 43098
#define IDC_SEC_RESET 43100
#define IDC_SEC_TOOLTIPS 43101
#define IDC_SEC_NAME 43102
#define IDC_SEC_LARGE_BUTTONS 43103
#define IDC_SEC_COOL_LOOK 43104
#define IDC_SEC_DELETE 43105
#define IDC_SEC_RESET_ALL 43107
