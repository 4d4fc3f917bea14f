#include "Zfw/Mfc/IAppWnd.h"

namespace Zfw {
namespace Mfc {

// Out of line, so the interfaces' type information lives in this library only.
IAppWnd::~IAppWnd() = default;

} // namespace Mfc
} // namespace Zfw
