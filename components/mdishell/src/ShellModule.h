#pragma once

// The module-wide state of the shell: the component manager it was given, the shell's own
// popups and command images. One per module image; released when the module unloads.
#include <vector>

#include "Resource.h"
#include "Zfw/Mfc/ModuleFrame.h"

namespace Mdx {

typedef std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>> BitmapList;
typedef std::vector<ztk::auto_ptr<Zfw::Mfc::IMenuHandler>> MenuHandlerList;

namespace ShellModule {

// What CreateComponentInstance does: keeps the manager (replacing the one kept before), builds
// the popup and bitmap lists with the module's resources current, and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

// The manager kept, or null before the first CreateComponentInstance.
ztk::auto_ptr<Zcm::CompMgrImp> componentManager();

const Zfw::Mfc::MenuItemList& popups();
const BitmapList& bitmaps();

// The menu handler (interface 101) of every component that serves one, in load order.
MenuHandlerList menuHandlers();

// Asks each handler in turn (a copy of the list: a handler may close the window that holds it);
// true once one handled the command.
bool routeCommand(MenuHandlerList handlers, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

// The first answer to id among the components (null without a manager or an answer).
ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id);

} // namespace ShellModule

// The shell's description: its identity (version 4.3.9.0, id 0xABCD0001) and the lists the
// module state above keeps.
struct MdiShellModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xABCD0001, {4, 3, 9, 0}, IDS_COMPONENT_NAME, IDS_COMPONENT_DESCRIPTION};
    static const Zfw::Mfc::MenuItemList& currentPopups() { return ShellModule::popups(); }
    static const BitmapList& currentBitmaps() { return ShellModule::bitmaps(); }
};

} // namespace Mdx
