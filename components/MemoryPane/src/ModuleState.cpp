/*
 * Holds the component manager, the list of menu buttons and a command target with an empty message
 * map as file-local globals, which the accessors hand out by reference. The list is filled on the
 * first build and left alone after that.
 */
#include "ModuleState.h"

#include "MemoryPaneResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace MemoryPane {

namespace {

class CommandTarget : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
END_MESSAGE_MAP()

constexpr unsigned long kMenuOrder = 100;

ztk::auto_ptr<Zcm::CompMgrImp> g_componentManager;
std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>> g_menuButtons;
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

void buildMemoryPopup()
{
    if (!g_menuButtons.empty())
        return;
    const Zfw::Mfc::ResSwitcher resources;
    g_menuButtons.emplace_back(new Zfw::Mfc::MenuItem::ButtonPopUp(IDS_MEMORY_MENU, kMenuOrder));
}

const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons()
{
    return g_menuButtons;
}

CCmdTarget& commandTarget()
{
    return g_commandTarget;
}

ztk::string moduleString(unsigned int id)
{
    // A named local, so it lives until LoadString has run; an id without a string leaves the text
    // empty.
    const Zfw::Mfc::ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

} // namespace MemoryPane
