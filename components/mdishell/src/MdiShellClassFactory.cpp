/*
 * Passes the requested interface id to Zcm::newInterface along with the six implementation classes
 * the shell offers; a further interface needs its class added to that list.
 */
#include "MdiShellClassFactory.h"

#include "ImpIAppWnd.h"
#include "ImpIBarManager.h"
#include "ImpIComponentInfo.h"
#include "ImpIMdiShell.h"
#include "ImpIMenuHandler.h"
#include "ImpINotifyRecipient.h"

#include "Zcm/NewInterface.h"

namespace Mdx {

ztk::auto_ptr<Zcm::Interface> MdiShellClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIAppWnd, ImpIMenuHandler, ImpIBarManager, ImpIMdiShell>(id);
}

} // namespace Mdx
