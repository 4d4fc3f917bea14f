/*
 * Control bars that host a tab window, in a flat and a 3-D form. A policy class for each form has
 * the Stingray factory create the tab control and reads its tab records. The bar creates the tab
 * window in onCreate, fits it to its inside area in onSize and offers commands to the tabs before
 * handling them itself. The bar records at the end manage pages and forward tab settings.
 */
#include "Zfw/Mfc/TabControlBar.h"

#include <cstring>

#include "Zfw/Stingray/ControlsFactory.h"
#include "Zfw/Stingray/Miscellaneous.h"

namespace Zfw {
namespace Mfc {

// The factory call looks the same in both policies; the type of the owner decides which kind of
// control is made.
TabCtrl<Tab2DPolicy>::Proxy* Tab2DPolicy::create(TabCtrl<Tab2DPolicy>& owner)
{
    return Stingray::ControlsFactory::initTabCtrl(&owner);
}

TabInfo Tab2DPolicy::extractTabInfo(LPARAM record)
{
    return Stingray::Miscellaneous::extractTabInfo(record);
}

TabCtrl<Tab3DPolicy>::Proxy* Tab3DPolicy::create(TabCtrl<Tab3DPolicy>& owner)
{
    return Stingray::ControlsFactory::initTabCtrl(&owner);
}

TabInfo Tab3DPolicy::extractTabInfo(LPARAM record)
{
    return Stingray::Miscellaneous::extractTabInfo(record);
}

BarPage::BarPage(const ztk::string& name, HICON icon) : wnd(nullptr), icon(icon), name(name) {}

// The page owns its window object. The window is destroyed first, while the derived object is
// still whole, and the handle test covers a window that was never created or is already gone.
BarPage::~BarPage()
{
    if (wnd && wnd->m_hWnd)
        wnd->DestroyWindow();
    delete wnd;
}

namespace {

// The tab window fills the bar's inside.
template <class Tabs>
void fillInside(BaseControlBar& bar, Tabs& tabs)
{
    CWnd* window = tabs->getWnd();
    // A size message does nothing until the tab window exists.
    if (!window || !window->m_hWnd)
        return;
    const CRect inside = bar.getInsideRect();
    // Takes a width and a height, not the right and bottom edges: an inside area from (2, 2) to
    // (102, 52) gives 2, 2, 100, 50.
    tabs->moveWindow(inside.left, inside.top, inside.Width(), inside.Height());
}

} // namespace

// Flat tab bar --------------------------------------------------------------------------------

int Tab2DControlBar::onCreate(LPCREATESTRUCT)
{
    // In answer to a create message, -1 makes Windows give up creating the bar.
    if (!tabCtrl->create(getControlBar(), kTabStyle))
        return -1;
    LOGFONTA font{};
    // A positive height is the height of the character cell in logical units, not a point size.
    font.lfHeight = 8;
    font.lfQuality = PROOF_QUALITY;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    // The font is a member because the tabs are given its address and go on using it after this
    // call.
    tabFont.CreateFontIndirect(&font);
    tabCtrl.setFontSelectedTab(&tabFont, false);
    tabCtrl.setFontUnselectedTab(&tabFont, false);
    return 0;
}

bool Tab2DControlBar::onSize(UINT, int, int)
{
    fillInside(*this, tabCtrl);
    return true;
}

// With at least one tab nothing is painted here. An empty bar has its tab window's area filled
// with the button colour.
bool Tab2DControlBar::onEraseBkgnd(CDC* dc)
{
    if (tabCtrl->getTabCount() > 0)
        return true;
    CWnd* window = tabCtrl->getWnd();
    if (dc && window && window->m_hWnd) {
        CRect area;
        window->GetWindowRect(&area);
        // GetWindowRect gives screen coordinates, while the device context draws in the bar's
        // client coordinates.
        getControlBar()->ScreenToClient(&area);
        ::FillRect(dc->m_hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    return true;
}

// Without tabs the arrow cursor is set here; the return value is false in both cases.
bool Tab2DControlBar::onSetCursor(CWnd*, UINT, UINT)
{
    if (tabCtrl->getTabCount() == 0)
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return false;
}

// A command goes to the tab control first, then to the active page and last to the base bar, and
// stops at the first that handles it. The active page may be null, for example when there are no
// tabs.
BOOL Tab2DControlBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (tabCtrl.OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd* page = tabCtrl->getActiveTab(); page && page->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return BaseControlBar::OnCmdMsg(id, code, extra, handlerInfo);
}

void Tab2DControlBar::switchToPage(unsigned long index)
{
    tabCtrl->switchToTab(index);
}

void Tab2DControlBar::activatePage(unsigned long index)
{
    tabCtrl->activateTab(index);
}

// 3-D tab bar --------------------------------------------------------------------------------

int Tab3DControlBar::onCreate(LPCREATESTRUCT)
{
    if (!tabCtrl->create(getControlBar(), kTabStyle))
        return -1;
    // Comes after create, so that the tab window already exists when its tabs are set to the
    // right.
    tabCtrl->setTabRight();
    return 0;
}

bool Tab3DControlBar::onSize(UINT, int, int)
{
    fillInside(*this, tabCtrl);
    return true;
}

// Unlike in the flat bar, there is no separate step here for the active page.
BOOL Tab3DControlBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (tabCtrl.OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return BaseControlBar::OnCmdMsg(id, code, extra, handlerInfo);
}

void Tab3DControlBar::switchToPage(unsigned long index)
{
    tabCtrl->switchToTab(index);
}

void Tab3DControlBar::activatePage(unsigned long index)
{
    tabCtrl->activateTab(index);
}

// Records ----------------------------------------------------------------------------------------

Tab2DCtrlBar::Tab2DCtrlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle, const CSize&)
    : TabPagesCtrlBar<Tab2DControlBar>(id, name, style, exStyle)
{
}

// Hides the bar once its last page is gone.
void Tab2DCtrlBar::removePage(const ztk::auto_ptr<BarPage>& page)
{
    // Looked up before the removal, since the page cannot be found afterwards. Removing an unknown
    // page from an empty bar thus leaves its visibility as it was.
    const bool listed = getBarInd(page) != kAbsent;
    TabPagesCtrlBar<Tab2DControlBar>::removePage(page);
    if (listed && pages.empty())
        setVisible(false);
}

Tab3DCtrlBar::Tab3DCtrlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle, const CSize&)
    : TabPagesCtrlBar<Tab3DControlBar>(id, name, style, exStyle)
{
}

void Tab3DCtrlBar::enableTab(unsigned long index, bool enable)
{
    tabs()->enableTab(index, enable);
}

void Tab3DCtrlBar::setTabPosition(TabPos position)
{
    tabs()->setTabPosition(position);
}

Tab3DCtrlBar::TabPos Tab3DCtrlBar::getTabPosition()
{
    return tabs()->getTabPosition();
}

} // namespace Mfc
} // namespace Zfw
