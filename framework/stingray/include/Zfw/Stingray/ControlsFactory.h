#pragma once

#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/Splitter.h"
#include "Zfw/Mfc/TabCtrl.h"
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
    // The flat and the 3-D tab window; null when they cannot be allocated.
    static Mfc::TabCtrl<Mfc::Tab2DPolicy>::Proxy* initTabCtrl(Mfc::TabCtrl<Mfc::Tab2DPolicy>* owner);
    static Mfc::TabCtrl<Mfc::Tab3DPolicy>::Proxy* initTabCtrl(Mfc::TabCtrl<Mfc::Tab3DPolicy>* owner);
    // The splitter window; null when it cannot be allocated.
    static Mfc::Splitter::Proxy* initSplitter(Mfc::Splitter* owner);
};

} // namespace Stingray
} // namespace Zfw
