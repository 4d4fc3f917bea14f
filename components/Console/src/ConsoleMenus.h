// The entries of the "&Console" popup and of its "Projects", "Components" and "Commands"
// submenus for one console's model; the submenus refill the model's maps.
#pragma once

#include "CKavrel7Pointers.h"
#include "TerminalData.h"
#include "Zfw/Mfc/MenuItem.h"

#include <string>

namespace Console {

// Appends the popup's entries (none for another caption). The repository's failures are raised.
void consoleMenuItems(TerminalData& data, const IKV_ProjectRepositoryPtr& repository, const std::string& popup,
                      Zfw::Mfc::MenuItemList& list);

} // namespace Console
