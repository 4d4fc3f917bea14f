// The listing module's description and its state, one instance per loaded module: the component
// manager it was handed, its popup and command bitmaps (built once), its toolbar (built on the
// first request),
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
#include "RegisterTableResources.h"
#include "Zfw/Mfc/ModuleFrame.h"

namespace RegisterTable {

class DatabaseRegisterFrame;
class DatabaseRegisterSheetTempl;

struct RegisterTableModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0x90019001, {7, 4, 0, 0}, IDS_REGISTERTABLE_NAME, IDS_REGISTERTABLE_DESCRIPTION};
    // The "Registers" popup.
    static constexpr Zfw::Mfc::PopupEntry popups[] = {{IDS_REGISTERS_TOOLBAR, 10250}};
    // The eight register commands of the grid, in bitmap and button order.
    static constexpr unsigned int pictureGroup = IDS_REGISTERS_TOOLBAR;
    static const Zfw::Mfc::CommandPicture pictures[8];
    static constexpr Zfw::Mfc::ToolBarEntry toolBar = {IDS_REGISTERS_TOOLBAR, 10, true};
};

using RegisterTableState = Zfw::Mfc::ModuleState<RegisterTableModule>;

// Empty until the first CreateComponentInstance; each later one replaces it.
inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return RegisterTableState::componentManager(); }

// The interface the component manager serves under the id, or empty. Without a component
// manager: ztk::memory_exception "auto_ptr::operator->".
template <class Wanted>
ztk::auto_ptr<Wanted> served(unsigned long id)
{
    return RegisterTableState::served<Wanted>(id);
}
ztk::auto_ptr<FrameCommon::IProject> shellProject();
ztk::auto_ptr<FrameCommon::IAppSettings> appSettings();
ztk::auto_ptr<Mdx::IMdiShell> mdiShell();

// The "Registers" popup (order 10250).
inline const RegisterTableState::Popups& menuButtons() { return RegisterTableState::menuButtons(); }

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
