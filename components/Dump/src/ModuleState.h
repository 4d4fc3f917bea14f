// The dump module's description and its state, one instance per loaded module: the component
// manager it was handed, its "&Dump" popup (order 10001, built once) and the document template
// of its views (made on first use). GUI thread only.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "DumpResources.h"

#include "Zfw/Mfc/ModuleFrame.h"

namespace Dump {

class DumpDocumentTempl;

struct DumpModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xE6590F68, {7, 4, 0, 0}, IDS_DUMP_NAME, IDS_DUMP_DESCRIPTION};
    static constexpr Zfw::Mfc::PopupEntry popups[] = {{IDS_DUMP_MENU, 10001}};
};

using DumpState = Zfw::Mfc::ModuleState<DumpModule>;

inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return DumpState::componentManager(); }
inline const DumpState::Popups& menuButtons() { return DumpState::menuButtons(); }

// The core project of the shell's project interface; raises when there is none.
IKV_ProjectPtr shellCoreProject();

// The template of the Dump Views' documents, made on the first call.
DumpDocumentTempl& documentTemplate();

} // namespace Dump
