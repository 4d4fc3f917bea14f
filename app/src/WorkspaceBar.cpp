/*
 * Builds the docking bar around a new AppTaskBar and registers it with the bar manager found
 * through the component manager, then makes it visible.
 */
#include "WorkspaceBar.h"

#include "AppTaskBar.h"
#include "ShellServices.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/Interfaces.h"

namespace WorkspaceBar {

void create()
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = ShellServices::componentManager();
    const ztk::auto_ptr<Zcm::Interface> found = manager->createInterface(Zfw::Mfc::IBarManager::ID);
    // Null both when nothing was created and when the object has another type; either way the
    // throw below comes before the broadcast and before any bar exists.
    const ztk::auto_ptr<Zfw::Mfc::IBarManager> bars = dynamic_cast<Zfw::Mfc::IBarManager*>(found.get());
    if (!bars)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
    manager->notify(kNotifyCreateHelpBar, nullptr);
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> bar(new Zfw::Mfc::SimpleCtrlBar(createPanel(), kBarId, kName, kStyle, 0));
    bar->setDefaultDock(kDefaultDock);
    bars->addBar(bar, kWidthShare, kHeight);
    bar->setVisible(true);
}

Zfw::Mfc::BaseControlBar* createPanel()
{
    return new AppTaskBar;
}

} // namespace WorkspaceBar
