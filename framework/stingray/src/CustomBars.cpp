#include "Zfw/Stingray/CustomBars.h"

namespace Zfw {
namespace Stingray {

IMPLEMENT_DYNAMIC(CustomToolBar, SECControlBar)
IMPLEMENT_DYNAMIC(CustomMenuBar, CustomToolBar)
IMPLEMENT_DYNAMIC(CustomDockBar, SECDockBar)

} // namespace Stingray
} // namespace Zfw
