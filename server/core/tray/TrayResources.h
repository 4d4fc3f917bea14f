// Resource and command ids of the tray icon, its menu and the server's dialogs.
#pragma once

#define IDI_CKAVREL_APPLICATION 205
#define IDI_PROJECT_CONNECTED 206
#define IDI_PROJECT_DISCONNECTED 207

#define IDR_TRAY_MENU 204

#define IDD_ABOUTBOX 32770
#define IDC_VERSION_TEXT 201

#define IDD_INFO 208
#define IDC_INFO_TEXT 203

#define ID_FORCE_SHUTDOWN 32776
#define ID_ABOUT 32770
#define ID_LOG_INFO 32815
#define ID_LOG_ENABLE 32781
// Levels 0 ("Disabled") to 5, one item each, in order.
#define ID_TRACE_LEVEL_FIRST 32802
#define ID_TRACE_LEVEL_LAST 32807
#define ID_ERROR_LEVEL_FIRST 32808
#define ID_ERROR_LEVEL_LAST 32813
