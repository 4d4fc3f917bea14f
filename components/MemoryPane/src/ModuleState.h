// The memory viewer module's description and its state, one instance per loaded module: the
// component manager it was handed and its "&Memory" popup (order 100, built once: a later
// CreateComponentInstance keeps the one entry). GUI thread only.
#pragma once

#include <afxwin.h>

#include "MemoryPaneResources.h"

#include "Zfw/Mfc/ModuleFrame.h"

namespace MemoryPane {

struct MemoryPaneModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xEDCEB36E, {7, 4, 0, 0}, IDS_MEMORYPANE_NAME, IDS_MEMORYPANE_DESCRIPTION};
    static constexpr Zfw::Mfc::PopupEntry popups[] = {{IDS_MEMORY_MENU, 100}};
};

using MemoryPaneState = Zfw::Mfc::ModuleState<MemoryPaneModule>;

inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return MemoryPaneState::componentManager(); }
inline const MemoryPaneState::Popups& menuButtons() { return MemoryPaneState::menuButtons(); }

using Zfw::Mfc::moduleString;

} // namespace MemoryPane
