// The script editing module's state, one set per process: the component manager it was handed,
// its "&Script" popup, its command bitmap and its script template (built once). GUI thread only.
#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "ModuleString.h"
#include "ztk/auto_ptr.h"

namespace ScriptPad {

class ScriptPadDocTempl;

const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager();
// An earlier manager is released.
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// Builds the lists once in the module's life; a template that cannot be built throws and
// leaves them unbuilt.
void buildModuleLists();
const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons();
const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& commandBitmaps();
const std::vector<ztk::auto_ptr<ScriptPadDocTempl>>& documentTemplates();

// The command target of the menu handler: its message map is empty.
CCmdTarget& commandTarget();

using EditPanes::moduleString;

} // namespace ScriptPad
