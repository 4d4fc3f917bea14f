// The dump module's state, one instance per loaded module: the component manager it was handed,
// its "&Dump" popup (built once), the command target of its menu handler and the document
// template of its views (made on first use). GUI thread only.
#pragma once

#include <afxwin.h>

#include <vector>

#include "CKavrel7Pointers.h"
#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/MenuItem.h"
#include "ztk/auto_ptr.h"

namespace Dump {

class DumpDocumentTempl;

// Empty until the first CreateComponentInstance; each later one replaces it.
const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager();
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// The core project of the shell's project interface; raises when there is none.
IKV_ProjectPtr shellCoreProject();

// Builds the popup list once in the module's life, with the module's resources current.
void buildModuleLists();
// The "&Dump" popup (order 10001), once built.
const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons();

// The command target of the menu handler: its message map is empty, so it handles nothing.
CCmdTarget& commandTarget();

// The template of the Dump Views' documents, made on the first call.
DumpDocumentTempl& documentTemplate();

} // namespace Dump
