#pragma once

#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// Makes the window objects behind the framework's bars; no window exists until the owner calls
// the proxy's create.
class ZFWSTINGRAY_API ControlsFactory {
public:
    ControlsFactory& operator=(const ControlsFactory&) { return *this; }

    // A bar with a pin button in its gripper; null when it cannot be allocated.
    static Mfc::BaseControlBar::Proxy* initControlBar(Mfc::BaseControlBar* owner);
};

} // namespace Stingray
} // namespace Zfw
