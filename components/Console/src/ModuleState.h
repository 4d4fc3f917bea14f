// The console module's state, one instance per loaded module: the component manager it was
// handed, its menu button and button image (built once), its toolbar (built on the first
// request) and the command target of its menu handler. GUI thread only.
#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "ztk/auto_ptr.h"

namespace Console {

// Empty until the first CreateComponentInstance; each later one replaces it.
const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager();
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// Fills the two lists below once in the module's life, with the module's resources current.
void buildModuleLists();
// The "&Console" popup (order 10000), once built.
const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons();
// The image and texts of "Clear Log", once built.
const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& commandBitmaps();

// The "Console" toolbar with its "Clear Log" button, built on the first call and kept.
ztk::auto_ptr<Zfw::Mfc::ToolBar> consoleToolBar();

// The command target of the menu handler: its message map is empty, so it handles nothing.
CCmdTarget& commandTarget();

} // namespace Console
