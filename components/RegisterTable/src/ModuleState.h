// The listing module's state, one instance per loaded module: the component manager it was
// handed, its popup and command bitmaps (built once), its toolbar (built on the first request),
// the event handlers of the listing controls that are alive, the template and the set of open
// listing frames. GUI thread only.
#pragma once

#include <afxwin.h>

#include <set>
#include <vector>

#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/Project.h"
#include "Mdx/IMdiShell.h"
#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "ztk/auto_ptr.h"

namespace RegisterTable {

class DatabaseRegisterFrame;
class DatabaseRegisterSheetTempl;

// Empty until the first CreateComponentInstance; each later one replaces it.
const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager();
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// The interface the component manager serves under the id, or empty. Without a component
// manager: ztk::memory_exception "auto_ptr::operator->".
template <class Wanted>
ztk::auto_ptr<Wanted> served(unsigned long id)
{
    const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(id);
    return ztk::auto_ptr<Wanted>(dynamic_cast<Wanted*>(found.get()));
}
ztk::auto_ptr<FrameCommon::IProject> shellProject();
ztk::auto_ptr<FrameCommon::IAppSettings> appSettings();
ztk::auto_ptr<Mdx::IMdiShell> mdiShell();

// Fills the two lists below once in the module's life, with the module's resources current.
void buildModuleLists();
// The "Registers" popup (order 10250).
const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons();
// The eight command bitmaps.
const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& commandBitmaps();
// The "Registers" toolbar, built on the first call and kept.
ztk::auto_ptr<Zfw::Mfc::ToolBar> registersToolBar();

// The event handlers of the live listing controls, given the shell's events in set order.
// Without a factory: ztk::memory_exception "auto_ptr::operator->".
void registerEventHandler(FrameCommon::IEventHandler* handler);
void unregisterEventHandler(FrameCommon::IEventHandler* handler);
void forwardEvent(const ztk::auto_ptr<FrameCommon::Event>& event);
// Whether the module has its factory (CreateComponentInstance ran).
void setFactoryAlive(bool alive);

// The template, made on first use.
DatabaseRegisterSheetTempl& documentTemplate();
// The listing frames that openListing made and that still exist, in pointer order.
std::set<DatabaseRegisterFrame*>& openListingFrames();

} // namespace RegisterTable
