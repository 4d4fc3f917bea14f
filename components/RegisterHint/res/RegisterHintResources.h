// The help module's resource ids.
#pragma once

#define IDS_REGISTERHINT_NAME 1
#define IDS_REGISTERHINT_DESCRIPTION 2
#define IDS_REGISTERHINT_VIEW_MENU 3
#define IDS_REGISTERHINT_HELP_BAR 4
