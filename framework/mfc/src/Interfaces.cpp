#include "Zfw/Mfc/IAppWnd.h"
#include "Zfw/Mfc/Interfaces.h"

namespace Zfw {
namespace Mfc {

// Out of line, so the interfaces' type information lives in this library only.
IAppWnd::~IAppWnd() = default;
IMenuHandler::~IMenuHandler() = default;
IComponentConf::~IComponentConf() = default;
IBarManager::~IBarManager() = default;
IMessagePretranslator::~IMessagePretranslator() = default;

} // namespace Mfc
} // namespace Zfw
