#pragma once

#include "Zfw/Mfc/ZfwMfcExport.h"

namespace Zfw {
namespace Mfc {

// Toolbar item kinds; the ids their controls send are bound at load.
class ZFWMFC_API ToolBar {
public:
    class ZFWMFC_API Combo {
    public:
        // Sent when Enter is pressed in a toolbar combo.
        static const unsigned int MID_CBN_ENTER_PRESSED;
    };

    class ZFWMFC_API Slider {
    public:
        // Sent when a toolbar slider's thumb has moved.
        static const unsigned int MID_SLIDER_THUMB_MOVED;
    };
};

} // namespace Mfc
} // namespace Zfw
