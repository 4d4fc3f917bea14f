// The entries a register document frame adds to the main menu while it is the active worksheet.
#pragma once

#include "Zfw/Mfc/MenuItem.h"

namespace RegisterDocument {

// Appends the frame's entries of the popup ("&File", "Registers", "&View", "&Edit"; names
// compared exactly); other popups get nothing.
void appendFrameMenuItems(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName);

} // namespace RegisterDocument
