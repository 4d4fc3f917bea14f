#pragma once

#include <stingray.h>

#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// The framework's customisable toolbar, menu bar and dock bar as the dock layout tells their
// records apart. Bare for now: the toolbar and menu bar take the kit's customisable toolbar and
// menu bar as their bases when the kit has them.
class ZFWSTINGRAY_API CustomToolBar : public SECControlBar {
    DECLARE_DYNAMIC(CustomToolBar)
};

class ZFWSTINGRAY_API CustomMenuBar : public CustomToolBar {
    DECLARE_DYNAMIC(CustomMenuBar)
};

class ZFWSTINGRAY_API CustomDockBar : public SECDockBar {
    DECLARE_DYNAMIC(CustomDockBar)
};

} // namespace Stingray
} // namespace Zfw
