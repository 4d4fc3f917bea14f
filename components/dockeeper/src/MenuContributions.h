#pragma once

// The File, View and Project menus and the "Standard" toolbar of the document manager.
#include "Zfw/Mfc/Interfaces.h"
#include "Zfw/Mfc/MenuItem.h"
#include "ztk/string.h"

namespace DocKeeper {

class DocumentManager;

// Appends the manager's entries for the popup named menuName (compared exactly), then those of
// the current project's and the active document's templates.
void appendMenuItems(const DocumentManager& manager, Zfw::Mfc::MenuItemList& list, const ztk::string& menuName);
// The "Standard" toolbar, new on every call.
ztk::auto_ptr<Zfw::Mfc::ToolBar> standardToolBar();

} // namespace DocKeeper
