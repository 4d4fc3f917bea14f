// Ids of the docking kit's sample resources; the resource script includes this file as well.
#pragma once

#include <afxres.h>

#define IDR_KIT_TOOLBAR 128
#define ID_KIT_TARGET 0x8100        // the combo button's command
#define IDC_KIT_TARGET_COMBO 0x8101  // its combo box: the id its notifications are routed under
#define IDW_KIT_STANDARD_BAR 0xE805
#define IDW_KIT_TARGET_BAR 0xE806

#define IDR_KIT_MENU 129
#define ID_KIT_PANE_DRAWN 0x8110   // the status bar's owner-drawn pane
#define ID_KIT_PANE_TARGET 0x8111  // a pane its update handler fills
#define IDW_KIT_SIDE_BAR_FIRST 0xE880
