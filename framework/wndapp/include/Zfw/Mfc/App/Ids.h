#pragma once

#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The ids of the application base, bound while the library loads.
struct ZFWMFCWNDAPP_API Ids {
    // A Windows registered message (outside the framework's table): wakes the GUI thread for
    // messages posted from worker threads.
    static const unsigned int MID_ZMESSAGE_RECEIVED;
    // The "&Options..." command.
    static const unsigned int MID_APP_PROP;
    // MFC's own print-setup id, so that MFC's print setup handles it.
    static const unsigned int MID_FILE_PRINT_SETUP;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
