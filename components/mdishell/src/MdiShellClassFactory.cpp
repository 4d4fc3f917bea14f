#include "MdiShellClassFactory.h"

#include "ImpIAppWnd.h"
#include "ImpIBarManager.h"
#include "ImpIComponentInfo.h"
#include "ImpIMdiShell.h"
#include "ImpIMenuHandler.h"
#include "ImpINotifyRecipient.h"

namespace Mdx {

ztk::auto_ptr<Zcm::Interface> MdiShellClassFactory::createInterface(unsigned long id)
{
    switch (id) {
    case Zcm::IComponentInfo::ID:
        return new ImpIComponentInfo;
    case Zcm::INotifyRecipient::ID:
        return new ImpINotifyRecipient;
    case Zfw::Mfc::IAppWnd::ID:
        return new ImpIAppWnd;
    case Zfw::Mfc::IMenuHandler::ID:
        return new ImpIMenuHandler;
    case Zfw::Mfc::IBarManager::ID:
        return new ImpIBarManager;
    case IMdiShell::ID:
        return new ImpIMdiShell;
    default:
        return ztk::auto_ptr<Zcm::Interface>();
    }
}

} // namespace Mdx
