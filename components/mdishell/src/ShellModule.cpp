#include "ShellModule.h"

#include "MdiShellClassFactory.h"

namespace Mdx {
namespace ShellModule {

namespace {

struct State {
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager;
    Zfw::Mfc::MenuItemList popups;
    BitmapList bitmaps;
};

State& state()
{
    static State instance;
    return instance;
}

// The shell's own popups and images are those of its menu handler, which serves none yet.
void buildLists(State& module)
{
    module.popups.clear();
    module.bitmaps.clear();
}

} // namespace

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    State& module = state();
    module.componentManager = manager;
    buildLists(module);
    return new MdiShellClassFactory;
}

ztk::auto_ptr<Zcm::CompMgrImp> componentManager()
{
    return state().componentManager;
}

const Zfw::Mfc::MenuItemList& popups()
{
    return state().popups;
}

const BitmapList& bitmaps()
{
    return state().bitmaps;
}

MenuHandlerList menuHandlers()
{
    MenuHandlerList handlers;
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = componentManager();
    if (!manager)
        return handlers;
    const unsigned long count = manager->getComponentsNumber();
    for (unsigned long index = 0; index < count; ++index) {
        const ztk::auto_ptr<Zcm::Interface> found = manager->getClassFactory(index)->createInterface(Zfw::Mfc::IMenuHandler::ID);
        if (auto* handler = dynamic_cast<Zfw::Mfc::IMenuHandler*>(found.get()))
            handlers.push_back(handler);
    }
    return handlers;
}

ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id)
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = componentManager();
    return manager ? manager->createInterface(id) : ztk::auto_ptr<Zcm::Interface>();
}

} // namespace ShellModule
} // namespace Mdx
