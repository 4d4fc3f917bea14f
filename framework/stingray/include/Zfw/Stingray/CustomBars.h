#pragma once

#include <stingray.h>

#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// The framework's customisable toolbar, menu bar and dock bar as the dock layout tells their
// records apart; bare kit subclasses until their own behaviour comes.
class ZFWSTINGRAY_API CustomToolBar : public SECCustomToolBar {
    DECLARE_DYNAMIC(CustomToolBar)
};

class ZFWSTINGRAY_API CustomMenuBar : public SECMenuBar {
    DECLARE_DYNAMIC(CustomMenuBar)
};

class ZFWSTINGRAY_API CustomDockBar : public SECDockBar {
    DECLARE_DYNAMIC(CustomDockBar)
};

} // namespace Stingray
} // namespace Zfw
