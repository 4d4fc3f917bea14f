#pragma once

// String ids of the test modules.
#define IDS_ONLY_IN_A     1001
#define IDS_IN_BOTH       2001
#define IDS_PROGRAM_ONLY  2002
#define IDS_MISSING       3001
#define IDS_FORMAT        2003
#define IDS_REGULAR_TEXT  1501
#define IDD_ONLY_IN_A     1101
#define IDC_A_TEXT        1102
