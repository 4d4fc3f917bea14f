#include "ImpINotifyRecipient.h"

#include "Mdx/IMdiShell.h"
#include "ShellModule.h"
#include "Zfw/Interfaces.h"

namespace Mdx {

bool ImpINotifyRecipient::notify(unsigned long code, const char*)
{
    switch (code) {
    case NOTIFY_CREATE_CONTROL_BARS:
        return true;  // the shell adds no control bar of its own
    case NOTIFY_TITLE_REBUILD:
        addApplicationName();
        return true;
    default:
        return false;
    }
}

void ImpINotifyRecipient::addApplicationName()
{
    const ztk::auto_ptr<Zcm::Interface> logoFound = ShellModule::createInterface(Zfw::IAppLogo::ID);
    auto* logo = dynamic_cast<Zfw::IAppLogo*>(logoFound.get());
    if (!logo)
        return;
    const ztk::string name = logo->getAppName();
    if (name.empty())
        return;
    const ztk::auto_ptr<Zcm::Interface> shellFound = ShellModule::createInterface(IMdiShell::ID);
    if (auto* shell = dynamic_cast<IMdiShell*>(shellFound.get()))
        shell->addTitlePart(kAppNameTitleOrder, name);
}

} // namespace Mdx
