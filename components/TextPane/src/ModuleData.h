// The text editing module's data, one set per process: the component manager it was handed,
// its document templates, its "&File" and "&Edit" popups and its six command bitmaps, and the
// command ids it reserves and requests. GUI thread only.
#pragma once

#include <afxwin.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "ModuleString.h"
#include "ztk/auto_ptr.h"

namespace TextPane {

extern const unsigned int idEditFind;
extern const unsigned int idFindNext;
extern const unsigned int idBookmarkToggle;
extern const unsigned int idBookmarkNext;
extern const unsigned int idBookmarkPrevious;
extern const unsigned int idBookmarkDeleteAll;

struct ModuleData {
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager;
    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> templates;
    std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>> popups;
    std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>> bitmaps;
};

// Made on first use.
ModuleData& moduleData();

// Keeps the manager (an earlier one is released), builds the popups and bitmaps, then the
// templates TextEditorDocTempl and TextEditorDocTemplAnyFile; a template that cannot be built
// throws.
void initializeModule(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

// The "Editor" toolbar: priority 600, hidden by default.
ztk::auto_ptr<Zfw::Mfc::ToolBar> editorToolBar();

using EditPanes::moduleString;

} // namespace TextPane
