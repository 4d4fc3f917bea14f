#include "ModuleState.h"

#include "ScriptPadDocTempl.h"
#include "ScriptPadIds.h"
#include "ScriptPadResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace ScriptPad {

namespace {

class CommandTarget : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
END_MESSAGE_MAP()

constexpr unsigned long kMenuOrder = 3000;

ztk::auto_ptr<Zcm::CompMgrImp> g_componentManager;
std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>> g_menuButtons;
std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>> g_bitmaps;
std::vector<ztk::auto_ptr<ScriptPadDocTempl>> g_templates;
bool g_listsBuilt = false;
CommandTarget g_commandTarget;

} // namespace

const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager()
{
    return g_componentManager;
}

void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    g_componentManager = manager;
}

void buildModuleLists()
{
    if (g_listsBuilt)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    ztk::auto_ptr<ScriptPadDocTempl> scripts(new ScriptPadDocTempl);
    g_menuButtons.emplace_back(new Zfw::Mfc::MenuItem::ButtonPopUp(IDS_SCRIPTPAD_MENU, kMenuOrder));
    g_bitmaps.emplace_back(new Zfw::Mfc::ToolBar::Bitmap(MID_EXECUTE_SCRIPT, IDS_SCRIPTPAD_EXECUTE, IDB_SCRIPTPAD_EXECUTE,
                                                         IDS_SCRIPTPAD_TOOLBAR));
    g_templates.push_back(scripts);
    g_listsBuilt = true;
}

const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons()
{
    return g_menuButtons;
}

const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& commandBitmaps()
{
    return g_bitmaps;
}

const std::vector<ztk::auto_ptr<ScriptPadDocTempl>>& documentTemplates()
{
    return g_templates;
}

CCmdTarget& commandTarget()
{
    return g_commandTarget;
}

} // namespace ScriptPad
