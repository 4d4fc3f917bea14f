// The console module's description and its state, one instance per loaded module: the component
// manager it was handed, its "&Console" popup (order 10000), the "Clear Log" picture and the
// "Console" toolbar with its one button (built once). GUI thread only.
#pragma once

#include <afxwin.h>

#include "ConsoleIds.h"
#include "ConsoleResources.h"

#include "Zfw/Mfc/ModuleFrame.h"

namespace Console {

struct ConsoleModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xE6590F67, {7, 4, 0, 0}, IDS_CONSOLE_NAME, IDS_CONSOLE_DESCRIPTION};
    static constexpr Zfw::Mfc::PopupEntry popups[] = {{IDS_CONSOLE_MENU, 10000}};
    static constexpr unsigned int pictureGroup = IDS_CONSOLE_TOOLBAR;
    static constexpr Zfw::Mfc::CommandPicture pictures[] = {
        {&MID_CONSOLE_CLEARLOG, IDS_CONSOLE_CLEAR_LOG, IDB_CONSOLE_CLEAR_LOG, 7060}};
    static constexpr Zfw::Mfc::ToolBarEntry toolBar = {IDS_CONSOLE_TOOLBAR, 11, true};
};

using ConsoleState = Zfw::Mfc::ModuleState<ConsoleModule>;

inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return ConsoleState::componentManager(); }
inline const ConsoleState::Popups& menuButtons() { return ConsoleState::menuButtons(); }

} // namespace Console
