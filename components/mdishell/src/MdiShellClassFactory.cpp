#include "MdiShellClassFactory.h"

#include "ImpIComponentInfo.h"
#include "ImpINotifyRecipient.h"

namespace Mdx {

ztk::auto_ptr<Zcm::Interface> MdiShellClassFactory::createInterface(unsigned long id)
{
    switch (id) {
    case Zcm::IComponentInfo::ID:
        return new ImpIComponentInfo;
    case Zcm::INotifyRecipient::ID:
        return new ImpINotifyRecipient;
    default:
        return ztk::auto_ptr<Zcm::Interface>();
    }
}

} // namespace Mdx
