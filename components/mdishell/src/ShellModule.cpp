/*
 * Holds one state object for the module, which createComponentInstance fills and the accessors
 * read. Until that call the manager is null and the lists are empty, and the functions that search
 * the components then return an empty result. Menu handlers are gathered from the manager's class
 * factories, and routeCommand later offers commands to such a list.
 */
#include "ShellModule.h"

#include "MdiShellClassFactory.h"
#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Mdx {
namespace ShellModule {

namespace {

struct State {
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager;
    Zfw::Mfc::MenuItemList popups;
    BitmapList bitmaps;
};

// The local static is built on the first call and destroyed when the module unloads, so no
// load-time order matters to its users.
State& state()
{
    static State instance;
    return instance;
}

// The shell's own popups (menu bar skeleton) and the Undo and Redo images, with the module's
// resources current.
void buildLists(State& module)
{
    // Has to stay in scope until the last item is built; its destructor ends the switch.
    Zfw::Mfc::ResSwitcher resources;
    module.popups.clear();
    // The gap in the orders leaves 3 to 9999 free for popups between View and Tools.
    const struct {
        unsigned int caption;
        unsigned long order;
    } popups[] = {{IDS_MENU_FILE, 0},        {IDS_MENU_EDIT, 1},       {IDS_MENU_VIEW, 2},
                  {IDS_MENU_TOOLS, 10000},   {IDS_MENU_WINDOW, 11000}, {IDS_MENU_HELP, 12000}};
    for (const auto& popup : popups)
        module.popups.push_back(new Zfw::Mfc::MenuItem::ButtonPopUp(popup.caption, popup.order));
    // Both lists are emptied before filling, so a second createComponentInstance does not double
    // the entries.
    module.bitmaps.clear();
    module.bitmaps.push_back(new Zfw::Mfc::ToolBar::Bitmap(ID_EDIT_UNDO, IDS_EDIT_UNDO, IDB_EDIT_UNDO, IDS_EDIT_GROUP));
    module.bitmaps.push_back(new Zfw::Mfc::ToolBar::Bitmap(ID_EDIT_REDO, IDS_EDIT_REDO, IDB_EDIT_REDO, IDS_EDIT_GROUP));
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

bool routeCommand(MenuHandlerList handlers, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    for (const auto& handler : handlers)
        if (handler->onCmdMsg(id, code, extra, handlerInfo))
            return true;
    return false;
}

// Asks the factories anew on each call, so a caller that wants a stable set keeps the returned
// list.
MenuHandlerList menuHandlers()
{
    MenuHandlerList handlers;
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = componentManager();
    if (!manager)
        return handlers;
    const unsigned long count = manager->getComponentsNumber();
    for (unsigned long index = 0; index < count; ++index) {
        // A component without this interface yields null, the cast of null is null, and the
        // component is skipped. While found is in scope it holds the object until the list has its
        // own pointer.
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
