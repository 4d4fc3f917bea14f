// The script editing module's description and its state, one set per process: the component
// manager it was handed, its "&Script" popup (order 3000), its "Execute Script" picture and its
// script template (built once). GUI thread only.
#pragma once

#include <afxwin.h>

#include <vector>

#include "ModuleString.h"
#include "ScriptPadIds.h"
#include "ScriptPadResources.h"

#include "Zfw/Mfc/ModuleFrame.h"

namespace ScriptPad {

class ScriptPadDocTempl;

struct ScriptPadModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0x4C8CD9E0, {7, 4, 0, 0}, IDS_SCRIPTPAD_NAME, IDS_SCRIPTPAD_DESCRIPTION};
    static constexpr Zfw::Mfc::PopupEntry popups[] = {{IDS_SCRIPTPAD_MENU, 3000}};
    static constexpr unsigned int pictureGroup = IDS_SCRIPTPAD_TOOLBAR;
    static constexpr Zfw::Mfc::CommandPicture pictures[] = {
        {&MID_EXECUTE_SCRIPT, IDS_SCRIPTPAD_EXECUTE, IDB_SCRIPTPAD_EXECUTE, 0}};
};

using ScriptPadState = Zfw::Mfc::ModuleState<ScriptPadModule>;

inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return ScriptPadState::componentManager(); }
// An earlier manager is released.
inline void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    ScriptPadState::setComponentManager(manager);
}
inline const ScriptPadState::Popups& menuButtons() { return ScriptPadState::menuButtons(); }

// Builds the script template once in the module's life; one that cannot be built throws and
// leaves the list empty.
void buildModuleLists();
const std::vector<ztk::auto_ptr<ScriptPadDocTempl>>& documentTemplates();

using EditPanes::moduleString;

} // namespace ScriptPad
