/*
 * Implements the framework's flat and 3-D tab controls on the kit's tab windows. Both pass
 * context-menu requests to their owner, and the 3-D window shows a menu of its own when the owner
 * declines. The side commands offered there end in setSide, which changes the strip's style and
 * fonts together. The style bits are the one record of the side: getTabPosition and the menu's
 * radio marks are worked out from them.
 */
#include "Zfw/Stingray/TabWindows.h"

#include <cstring>
#include <new>

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Msg.h"
#include "Zfw/Stingray/ControlBarImpl.h"
#include "Zfw/Stingray/ControlsFactory.h"

namespace Zfw {
namespace Stingray {

namespace {

using FlatTabWnd = TabWndProxy<SECTabWnd, SECTabControl, Mfc::Tab2DPolicy>;
using ThreeDTabWnd = TabWndProxy<SEC3DTabWnd, SEC3DTabControl, Mfc::Tab3DPolicy>;

// The style bits that setSide clears before it puts in the new side.
constexpr DWORD kSideBits = TWS_TABS_ON_SIDES;

CString loadString(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A popup menu destroyed (with its submenus) at the end of the scope.
class PopupMenu {
public:
    PopupMenu() : menu(::CreatePopupMenu()) {}
    ~PopupMenu()
    {
        if (menu)
            ::DestroyMenu(menu);
    }
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    HMENU get() const { return menu; }
    // Hands the menu over to a new owner; the destructor then finds null and destroys nothing.
    HMENU release() { return std::exchange(menu, nullptr); }

private:
    HMENU menu;
};

} // namespace

// Flat tab window --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Tab2DWnd, FlatTabWnd)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void Tab2DWnd::removeTab(CWnd* page)
{
    // A page that is not in the strip gives a negative index and is ignored.
    const int index = FindTab(page);
    if (index >= 0)
        RemoveTab(index);
}

bool Tab2DWnd::create(CWnd* parent, DWORD)
{
    // The style the caller asks for is not used; a flat tab window gets this fixed style word.
    return Create(parent, 0x50300012, SEC_IDW_TABWND) != FALSE;
}

bool Tab2DWnd::setFontSelectedTab(CFont* font, bool redraw)
{
    SetFontSelectedTab(font, redraw);
    return true;
}

bool Tab2DWnd::setFontUnselectedTab(CFont* font, bool redraw)
{
    SetFontUnselectedTab(font, redraw);
    return true;
}

void Tab2DWnd::OnContextMenu(CWnd* wnd, CPoint point)
{
    // The owner's answer is not looked at, since the flat window has no menu to fall back on.
    owner->onContextMenu(wnd, point);
}

// 3-D tab window ---------------------------------------------------------------------------------

const UINT Tab3DWnd::MID_TABPOS_LEFT = Msg::requestWindowMessage("MID_TABPOS_LEFT");
const UINT Tab3DWnd::MID_TABPOS_RIGHT = Msg::requestWindowMessage("MID_TABPOS_RIGHT");
const UINT Tab3DWnd::MID_TABPOS_TOP = Msg::requestWindowMessage("MID_TABPOS_TOP");
const UINT Tab3DWnd::MID_TABPOS_BOTTOM = Msg::requestWindowMessage("MID_TABPOS_BOTTOM");

// The MID_ ids are run-time values, so the constants above must be initialised before this map is
// first used.
BEGIN_MESSAGE_MAP(Tab3DWnd, ThreeDTabWnd)
    ON_WM_CONTEXTMENU()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_COMMAND(Tab3DWnd::MID_TABPOS_LEFT, OnTabLeft)
    ON_COMMAND(Tab3DWnd::MID_TABPOS_RIGHT, OnTabRight)
    ON_COMMAND(Tab3DWnd::MID_TABPOS_TOP, OnTabTop)
    ON_COMMAND(Tab3DWnd::MID_TABPOS_BOTTOM, OnTabBottom)
    ON_UPDATE_COMMAND_UI(Tab3DWnd::MID_TABPOS_LEFT, OnUpdateTabLeft)
    ON_UPDATE_COMMAND_UI(Tab3DWnd::MID_TABPOS_RIGHT, OnUpdateTabRight)
    ON_UPDATE_COMMAND_UI(Tab3DWnd::MID_TABPOS_TOP, OnUpdateTabTop)
    ON_UPDATE_COMMAND_UI(Tab3DWnd::MID_TABPOS_BOTTOM, OnUpdateTabBottom)
END_MESSAGE_MAP()

Tab3DWnd::~Tab3DWnd()
{
    // The strip keeps pointers to the fonts only while they live.
    if (m_pTabCtrl) {
        m_pTabCtrl->SetFontActiveTab(nullptr, FALSE);
        m_pTabCtrl->SetFontInactiveTab(nullptr, FALSE);
    }
    activeFont.DeleteObject();
    inactiveFont.DeleteObject();
}

bool Tab3DWnd::create(CWnd* parent, DWORD style)
{
    return Create(parent, style, SEC_IDW_TABWND) != FALSE;
}

bool Tab3DWnd::switchToTab(unsigned long index)
{
    // Activating a tab can move the focus into its page. The window that had it gets it back,
    // provided it still exists after the switch.
    HWND focus = ::GetFocus();
    const bool activated = activateTab(index);
    if (focus && ::IsWindow(focus) && ::GetFocus() != focus)
        ::SetFocus(focus);
    return activated;
}

void Tab3DWnd::setSide(DWORD side, LONG height, LONG escapement, const char* face)
{
    // The font objects are reused, and a CFont must give up its old handle before it can take a
    // new one.
    activeFont.DeleteObject();
    inactiveFont.DeleteObject();
    // The old side has to be cleared as well as the new one set, because getTabPosition returns
    // the first bit it finds and a leftover left bit would win.
    SetTabStyle((GetTabStyle() & ~kSideBits) | side);
    LOGFONTA font{};
    font.lfHeight = height;
    // In tenths of a degree, counter-clockwise: 900 makes the text on the left side read upwards,
    // -900 on the right side downwards.
    font.lfEscapement = escapement;
    font.lfWeight = FW_NORMAL;
    font.lfQuality = PROOF_QUALITY;
    // The name must fit LF_FACESIZE, 32 characters with the terminator; "MS Sans Serif" takes 14.
    std::strcpy(font.lfFaceName, face);
    inactiveFont.CreateFontIndirect(&font);
    font.lfWeight = FW_SEMIBOLD;
    activeFont.CreateFontIndirect(&font);
    // Neither call redraws; the single Invalidate below repaints the strip with both fonts in
    // place.
    SetFontActiveTab(&activeFont, FALSE);
    SetFontInactiveTab(&inactiveFont, FALSE);
    Invalidate(TRUE);
}

void Tab3DWnd::setTabLeft() { setSide(TWS_TABS_ON_LEFT, 15, 900, "Arial"); }
void Tab3DWnd::setTabRight() { setSide(TWS_TABS_ON_RIGHT, 15, -900, "Arial"); }
void Tab3DWnd::setTabTop() { setSide(TWS_TABS_ON_TOP, 8, 0, "MS Sans Serif"); }
void Tab3DWnd::setTabBottom() { setSide(TWS_TABS_ON_BOTTOM, 8, 0, "MS Sans Serif"); }

Tab3DWnd::TabPos Tab3DWnd::getTabPosition()
{
    const DWORD style = GetTabStyle();
    if (style & TWS_TABS_ON_LEFT)
        return Owner::tabLeft;
    if (style & TWS_TABS_ON_RIGHT)
        return Owner::tabRight;
    if (style & TWS_TABS_ON_TOP)
        return Owner::tabTop;
    // Bottom has no test of its own: it is the answer when none of the other bits is set.
    return Owner::tabBottom;
}

void Tab3DWnd::setTabPosition(TabPos position)
{
    switch (position) {
    case Owner::tabLeft:
        setTabLeft();
        break;
    case Owner::tabRight:
        setTabRight();
        break;
    case Owner::tabTop:
        setTabTop();
        break;
    case Owner::tabBottom:
        setTabBottom();
        break;
    default:
        break;
    }
}

BOOL Tab3DWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The active page gets the first chance at a command, so one it handles never reaches this
    // window's own map.
    if (m_pActiveWnd && m_pActiveWnd->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void Tab3DWnd::OnContextMenu(CWnd* wnd, CPoint point)
{
    // True means the owner has dealt with the request.
    if (owner->onContextMenu(wnd, point))
        return;
    // Windows sends (-1, -1) when the menu is asked for by keyboard. The menu then opens 5 pixels
    // inside the client corner: a corner at (300, 200) gives (305, 205).
    if (point.x == -1 && point.y == -1) {
        CRect client;
        GetClientRect(&client);
        ClientToScreen(&client);
        point = client.TopLeft() + CPoint(5, 5);
    }
    Mfc::ResSwitcher resources;
    PopupMenu menu;
    PopupMenu sides;
    ::AppendMenuA(sides.get(), MF_STRING, MID_TABPOS_LEFT, loadString(IDS_TAB_LEFT));
    ::AppendMenuA(sides.get(), MF_STRING, MID_TABPOS_RIGHT, loadString(IDS_TAB_RIGHT));
    ::AppendMenuA(sides.get(), MF_STRING, MID_TABPOS_TOP, loadString(IDS_TAB_TOP));
    ::AppendMenuA(sides.get(), MF_STRING, MID_TABPOS_BOTTOM, loadString(IDS_TAB_BOTTOM));
    const CString position = loadString(IDS_TAB_POSITION);
    // Once attached, the submenu is destroyed along with its parent, so a second destroy has to be
    // prevented. If the append fails, sides still owns it and cleans up.
    if (::AppendMenuA(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sides.get()), position))
        sides.release();  // the menu owns it now
    ::AppendMenuA(menu.get(), MF_STRING, ControlBarImpl::MID_HIDE, loadString(IDS_HIDE));
    // The chosen command is posted to the main window if there is one, and its routing then finds
    // the handler; otherwise it comes to this window.
    CWnd* main = AfxGetMainWnd();
    ::TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd, nullptr);
}

BOOL Tab3DWnd::OnEraseBkgnd(CDC* dc)
{
    // Without tabs there is no page to cover the client area, so it is filled with the button face
    // colour first. The base call runs in both cases.
    if (GetTabCount() == 0) {
        CRect client;
        GetClientRect(&client);
        ::FillRect(dc->m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    ThreeDTabWnd::OnEraseBkgnd(dc);
    return TRUE;
}

BOOL Tab3DWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // The base is not called; only an empty window sets a cursor, so that one left by a
    // neighbouring window does not stay on.
    if (GetTabCount() == 0)
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return FALSE;
}

void Tab3DWnd::OnTabLeft() { setTabLeft(); }
void Tab3DWnd::OnTabRight() { setTabRight(); }
void Tab3DWnd::OnTabTop() { setTabTop(); }
void Tab3DWnd::OnTabBottom() { setTabBottom(); }
void Tab3DWnd::OnUpdateTabLeft(CCmdUI* cmdUI) { cmdUI->SetRadio(getTabPosition() == Owner::tabLeft); }
void Tab3DWnd::OnUpdateTabRight(CCmdUI* cmdUI) { cmdUI->SetRadio(getTabPosition() == Owner::tabRight); }
void Tab3DWnd::OnUpdateTabTop(CCmdUI* cmdUI) { cmdUI->SetRadio(getTabPosition() == Owner::tabTop); }
void Tab3DWnd::OnUpdateTabBottom(CCmdUI* cmdUI) { cmdUI->SetRadio(getTabPosition() == Owner::tabBottom); }

// Factory ----------------------------------------------------------------------------------------

Mfc::TabCtrl<Mfc::Tab2DPolicy>::Proxy* ControlsFactory::initTabCtrl(Mfc::TabCtrl<Mfc::Tab2DPolicy>* owner)
{
    // Gives null instead of throwing when memory runs out, so the caller has to check.
    return new (std::nothrow) Tab2DWnd(owner);
}

Mfc::TabCtrl<Mfc::Tab3DPolicy>::Proxy* ControlsFactory::initTabCtrl(Mfc::TabCtrl<Mfc::Tab3DPolicy>* owner)
{
    return new (std::nothrow) Tab3DWnd(owner);
}

} // namespace Stingray
} // namespace Zfw
