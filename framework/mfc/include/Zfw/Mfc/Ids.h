#pragma once

#include "Zfw/Mfc/ZfwMfcExport.h"

namespace Zfw {
namespace Mfc {

// The command and message ids of the MFC binding, bound by name while the library loads.
struct ZFWMFC_API Ids {
    static const unsigned int MID_CONTROLBAR_ACTIVATE;
    static const unsigned int MID_FILE_SAVE;
    static const unsigned int MID_FILE_CLOSE;
    static const unsigned int MID_FILE_SAVE_AS;
    static const unsigned int MID_OPEN_BUTTON;
    static const unsigned int MID_MENU_FILE_OPEN;
    // The first of 20 consecutive ids; the last is MID_MENU_FILE_OPEN_WITH_FIRST + 19.
    static const unsigned int MID_MENU_FILE_OPEN_WITH_FIRST;
    static constexpr unsigned int kOpenWithCount = 20;
};

} // namespace Mfc
} // namespace Zfw
