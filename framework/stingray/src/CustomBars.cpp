/*
 * Supplies the run-time class information that IsKindOf and DYNAMIC_DOWNCAST use for three bar
 * classes.
 */
#include "Zfw/Stingray/CustomBars.h"

namespace Zfw {
namespace Stingray {

IMPLEMENT_DYNAMIC(CustomToolBar, SECCustomToolBar)
IMPLEMENT_DYNAMIC(CustomMenuBar, SECMenuBar)
IMPLEMENT_DYNAMIC(CustomDockBar, SECDockBar)

} // namespace Stingray
} // namespace Zfw
