// Resource ids of the helper library's dialogs.
#pragma once

// The connection settings dialog.
#define IDD_CONNECTION_SETTINGS 10
#define IDC_CHIP_COMBO 201
#define IDC_CONNECTION_COMBO 202
#define IDC_COMPONENT_LABEL 204
#define IDC_CONNECT_GROUP 213
#define IDC_PROPERTY_LIST 214
#define IDC_PROJECT_COMBO 216
#define IDC_CONNECTION_LABEL 217
#define IDC_PROJECT_LABEL 218

// The notice about a chip database without registers.
#define IDD_NO_REGISTERS 110
#define IDC_DONT_SHOW_AGAIN 210

// The print logging set-up.
#define IDD_LOG_SETUP 202
#define IDC_ENABLE_PRINTS 205
#define IDC_CAPTURE_LIST 206
#define IDC_LOG_PATH 208
#define IDC_BROWSE_LOG 209
