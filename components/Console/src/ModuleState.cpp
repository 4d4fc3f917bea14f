/*
 * Holds the module's user interface objects and its component manager in file-level variables and
 * hands them out through accessors. The menu and picture lists are filled by buildModuleLists,
 * which must run before their accessors return anything useful; the toolbar builds itself on first
 * request. Nothing here is locked, so the calls belong on one thread.
 */
#include "ModuleState.h"

#include "ConsoleIds.h"
#include "ConsoleResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace Console {

namespace {

// A command target with an empty message map: it handles no command itself.
class CommandTarget : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
END_MESSAGE_MAP()

constexpr unsigned long kMenuOrder = 10000;
// ModuleState.h carries the same values, 11 and 7060, in ConsoleModule; changing one place alone
// makes the two disagree.
constexpr unsigned long kToolBarPriority = 11;
constexpr unsigned long kClearLogButtonOrder = 7060;

ztk::auto_ptr<Zcm::CompMgrImp> g_componentManager;
std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>> g_menuButtons;
std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>> g_bitmaps;
bool g_listsBuilt = false;
ztk::auto_ptr<Zfw::Mfc::ToolBar> g_toolBar;
ztk::auto_ptr<Zfw::Mfc::ToolBar::Button> g_clearLogButton;
CommandTarget g_commandTarget;

} // namespace

// Returns a reference to the variable itself, so a caller that keeps it sees a later
// setComponentManager.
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
    // A repeated call must not append a second popup and picture to the lists.
    if (g_listsBuilt)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    g_menuButtons.emplace_back(new Zfw::Mfc::MenuItem::ButtonPopUp(IDS_CONSOLE_MENU, kMenuOrder));
    g_bitmaps.emplace_back(new Zfw::Mfc::ToolBar::Bitmap(MID_CONSOLE_CLEARLOG, IDS_CONSOLE_CLEAR_LOG,
                                                         IDB_CONSOLE_CLEAR_LOG, IDS_CONSOLE_TOOLBAR));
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

ztk::auto_ptr<Zfw::Mfc::ToolBar> consoleToolBar()
{
    // Later calls return the same toolbar, so its button is added once.
    if (!g_toolBar) {
        const Zfw::Mfc::ResSwitcher resources;
        g_toolBar = new Zfw::Mfc::ToolBar(IDS_CONSOLE_TOOLBAR, kToolBarPriority, true);
        g_clearLogButton = new Zfw::Mfc::ToolBar::Button(kClearLogButtonOrder, MID_CONSOLE_CLEARLOG);
        g_toolBar->addItem(g_clearLogButton);
    }
    return g_toolBar;
}

CCmdTarget& commandTarget()
{
    return g_commandTarget;
}

} // namespace Console
