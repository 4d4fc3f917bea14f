// The memory viewer module's state, one instance per loaded module: the component manager it
// was handed, its popup list and the command target of its menu handler. GUI thread only.
#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/MenuItem.h"
#include "ztk/auto_ptr.h"

namespace MemoryPane {

// Empty until the first CreateComponentInstance; each later one replaces it.
const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager();
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// Builds the "&Memory" popup (order 100) with the module's resources current, when the list
// does not hold it yet: a later CreateComponentInstance keeps the one entry.
void buildMemoryPopup();
const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons();

// The command target of the menu handler: its message map is empty, so it handles nothing.
CCmdTarget& commandTarget();

// A string of the module's own resources.
ztk::string moduleString(unsigned int id);

} // namespace MemoryPane
