// Template and control ids of the sample program's dialogs and sheet pages.
#pragma once

#define IDD_SAMPLE_SETTINGS 300
#define IDC_SAMPLE_NAME 301
#define IDC_SAMPLE_DELAY 302
#define IDC_SAMPLE_PRINT 303
#define IDC_SAMPLE_PROTOCOL 304
#define IDD_SAMPLE_CHILD 310
#define IDC_SAMPLE_CHILD_TEXT 311
#define IDD_SAMPLE_PAGE_PORT 320
#define IDC_SAMPLE_PORT 321
#define IDD_SAMPLE_PAGE_DELAYS 330
#define IDC_SAMPLE_LONG_DELAY 331
