/*
 * Shows a menu's top-level items as toolbar buttons, opens their popups and adds a maximised MDI
 * child's icon and caption buttons to the same bar. ResetMenus builds the buttons. TrackMenu opens
 * popups in a loop: while one is open, a message hook watches mouse and keys, stores the next
 * button in m_nNextTrack and ends the menu, and the loop carries on from there. OnZoomChange puts
 * the two caption items in and out of m_btns; they are members of the bar, so they must be out of
 * that list before its buttons are deleted.
 */
#include <stingray/AuxData.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/MenuBar.h>
#include <stingray/TBMenuBtn.h>
#include <stingray/Workbook.h>

#include <windowsx.h>

#include <algorithm>
#include <cctype>

IMPLEMENT_DYNCREATE(SECMenuBar, SECCustomToolBar)

BEGIN_MESSAGE_MAP(SECMenuBar, SECCustomToolBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

constexpr int menuTextMargin = 6;
constexpr UINT menuBtnIdBase = 0x80000000;  // a menu button's id: its popup index | this

// The bar whose popup is open on this thread (one menu loop at a time).
SECMenuBar* trackingBar = nullptr;

// Gives null for a toolbar that is not a menu bar, and callers then use a default font. The
// const_cast is needed because GetMenuFont creates the font on first use.
CFont* menuFontOf(const SECCustomToolBar* bar)
{
    auto* menuBar = dynamic_cast<const SECMenuBar*>(bar);
    return menuBar ? const_cast<SECMenuBar*>(menuBar)->GetMenuFont() : nullptr;
}

} // namespace

// Menu buttons -----------------------------------------------------------------------------------

SECMenuBtn::SECMenuBtn() : m_hSubMenu(nullptr) {}

void SECMenuBtn::AdjustSize()
{
    SECStdBtn::AdjustSize();
    CFont* font = menuFontOf(m_pToolBar);
    // The text is measured on a screen DC, so this works before the bar has a window.
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font ? font->m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    CRect text(0, 0, 0, 0);
    ::DrawTextA(dc, m_strText, -1, &text, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    // On a vertical bar the text may only enlarge the base class's size; on a horizontal one it
    // sets the width outright. Text 30 pixels wide gives 30 + 2 * 6 = 42.
    if (m_bVertical)
        m_cy = std::max(static_cast<int>(m_cy), static_cast<int>(text.Height()) + 2 * menuTextMargin);
    m_cx = m_bVertical ? std::max(static_cast<int>(m_cx), static_cast<int>(text.Width()) + 2 * menuTextMargin)
                       : static_cast<int>(text.Width()) + 2 * menuTextMargin;
}

char SECMenuBtn::GetMnemonic() const
{
    // "&File" gives 'F'. Text with no ampersand, or with its first one at the very end, gives 0.
    int amp = m_strText.Find('&');
    if (amp < 0 || amp + 1 >= m_strText.GetLength())
        return 0;
    // The cast to unsigned char matters for accented letters, as toupper is undefined for negative
    // values other than EOF.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(m_strText[amp + 1])));
}

void SECMenuBtn::DrawButton(CDC& dc)
{
    CRect rect = GetRect();
    // TrackMenu sets TBBS_PRESSED for as long as the popup is open, so the style doubles as the
    // open state.
    const bool open = m_pToolBar && (m_nStyle & TBBS_PRESSED);
    const bool hot = m_pToolBar && m_pToolBar->m_nHot >= 0 && m_pToolBar->GetBtn(m_pToolBar->m_nHot) == this;
    // Shadow on the top left looks sunken, highlight there looks raised; an open button takes
    // precedence over a hot one.
    if (open)
        dc.Draw3dRect(&rect, secData.clrBtnShadow, secData.clrBtnHilite);
    else if (hot)
        dc.Draw3dRect(&rect, secData.clrBtnHilite, secData.clrBtnShadow);
    CFont* font = menuFontOf(m_pToolBar);
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor((m_nStyle & TBBS_DISABLED) ? secData.clrBtnShadow : secData.clrBtnText);
    CRect text(rect);
    if (open)
        text.OffsetRect(1, 1);
    dc.DrawText(m_strText, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (old)
        dc.SelectObject(old);
}

// Caption buttons --------------------------------------------------------------------------------

SECBtnCaption::SECBtnCaption() : m_dwChildStyle(0), m_cxPart(0), m_cyPart(0), m_nPressedPart(partNone)
{
    m_nType = typeCaption;
    m_nID = menuBtnIdBase;
}

void SECBtnCaption::AdjustSize()
{
    m_cyPart = ::GetSystemMetrics(SM_CYMENUSIZE) - 2;
    m_cxPart = ::GetSystemMetrics(SM_CXMENUSIZE) - 2;
    int height = m_pToolBar ? m_pToolBar->GetStdBtnHeight() : m_cyPart + 4;
    // The parts shrink to leave at least 2 pixels above and below them on a low bar.
    m_cyPart = std::min(m_cyPart, height - 4);
    // Three parts, a gap of 2 before Close and a margin of 2 at each end: parts 18 wide give 3 *
    // 18 + 2 + 4 = 60. GetPartRect uses the same figures, so both must change together.
    m_cx = 3 * m_cxPart + 2 + 4;
    m_cy = height;
}

CRect SECBtnCaption::GetPartRect(int nPart) const
{
    // partNone and other values outside the range give an empty rectangle, which no point hits.
    if (nPart < partMinimize || nPart > partClose)
        return CRect();
    // With parts 18 wide, Close starts at 2 + 36 + 2 = 40 and ends at 58, leaving the right margin
    // of 2.
    int left = m_x + 2 + nPart * m_cxPart + (nPart == partClose ? 2 : 0);
    int top = m_y + (m_cy - m_cyPart) / 2;
    return CRect(left, top, left + m_cxPart, top + m_cyPart);
}

int SECBtnCaption::PartHit(CPoint point) const
{
    // A point in a margin or in the gap before Close hits no part, so a press there does nothing.
    for (int part = partMinimize; part <= partClose; ++part)
        if (GetPartRect(part).PtInRect(point))
            return part;
    return partNone;
}

void SECBtnCaption::DrawButton(CDC& dc) { DrawFace(dc); }

void SECBtnCaption::DrawFace(CDC& dc)
{
    CRect rect = GetRect();
    dc.FillSolidRect(&rect, secData.clrBtnFace);
    // Indexed by part number, so the order must stay minimise, restore, close; the command table
    // in OnLButtonUp depends on the same order.
    const UINT kinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
    for (int part = partMinimize; part <= partClose; ++part)
    {
        UINT state = kinds[part];
        // A child without the matching box style gets the part greyed, not removed, so the
        // positions stay fixed.
        if (part == partMinimize && !(m_dwChildStyle & WS_MINIMIZEBOX))
            state |= DFCS_INACTIVE;
        if (part == partRestore && !(m_dwChildStyle & WS_MAXIMIZEBOX))
            state |= DFCS_INACTIVE;
        if (m_nPressedPart == part)
            state |= DFCS_PUSHED;
        CRect partRect = GetPartRect(part);
        dc.DrawFrameControl(&partRect, DFC_CAPTION, state);
    }
}

SECCapMenuBtn::SECCapMenuBtn() : m_hIcon(nullptr)
{
    m_nType = typeCapMenu;
    m_nID = menuBtnIdBase;
}

void SECCapMenuBtn::AdjustSize()
{
    m_cx = ::GetSystemMetrics(SM_CXSMICON) + 4;
    // Without a bar to give the height, the item is square.
    m_cy = m_pToolBar ? m_pToolBar->GetStdBtnHeight() : m_cx;
}

void SECCapMenuBtn::DrawButton(CDC& dc)
{
    if (!m_hIcon)
        return;
    int size = ::GetSystemMetrics(SM_CXSMICON);
    ::DrawIconEx(dc.m_hDC, m_x + (m_cx - size) / 2, m_y + (m_cy - size) / 2, m_hIcon, size, size, 0, nullptr, DI_NORMAL);
}

// The bar ------------------------------------------------------------------------------------------

SECMenuBar::SECMenuBar()
    : m_nTracking(-1), m_hMenu(nullptr), m_dwBitFlags(SEC_MENUBAR_MDIBUTTONS), m_nNextTrack(-1), m_bNextByKey(FALSE),
      m_hOpenPopup(nullptr), m_hFilter(nullptr)
{
    // The caption items do not go through Init as the menu buttons do, so they get their bar here;
    // their sizing and drawing depend on it.
    m_capMenuBtn.m_pToolBar = this;
    m_btnCaption.m_pToolBar = this;
}

// Once the base destructor runs, this class's RemoveBtns override is no longer called, so the
// member items must leave the list now.
SECMenuBar::~SECMenuBar() { takeOutCaptionBtns(); }

BOOL SECMenuBar::CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCSTR lpszTitle)
{
    if (!SECCustomToolBar::CreateEx(dwExStyle, pParentWnd, dwStyle, nID, lpszTitle))
        return FALSE;
    if (auto* workbook = dynamic_cast<SECWorkbookWnd*>(pParentWnd))
        workbook->SetMenuBar(this);
    // A menu set before the window existed got its buttons but no layout, because ResetMenus stops
    // early without a window. It is run again here.
    if (m_hMenu)
        ResetMenus(TRUE);
    return TRUE;
}

CFont* SECMenuBar::GetMenuFont()
{
    // The font is created once and kept. If that fails the result is null, and the next call tries
    // again.
    if (!m_menuFont.m_hObject)
    {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            m_menuFont.CreateFontIndirect(&metrics.lfMenuFont);
    }
    return m_menuFont.m_hObject ? &m_menuFont : nullptr;
}

int SECMenuBar::GetStdBtnHeight() const
{
    LOGFONTA font{};
    CFont* menuFont = const_cast<SECMenuBar*>(this)->GetMenuFont();
    if (menuFont)
        menuFont->GetLogFont(&font);
    else
        ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof font, &font);
    // lfHeight is negative when it states a character height, hence the absolute value: -12 gives
    // 12 + 12 = 24.
    return std::abs(static_cast<int>(font.lfHeight)) + 12;
}

void SECMenuBar::SetMenu(HMENU hMenu)
{
    // Only the handle is kept and nothing here destroys it, so the menu must outlive its use by
    // the bar.
    m_hMenu = hMenu;
    ResetMenus(FALSE);
}

void SECMenuBar::ResetMenus(BOOL bNoLayout)
{
    // One layout at the end, not one per button.
    const BOOL wasLocked = m_bLocked;
    m_bLocked = TRUE;
    // This also takes out the caption items; OnZoomChange below puts them back if a child is still
    // maximised.
    RemoveBtns();
    for (int i = 0, n = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0; i < n; ++i)
    {
        char text[128] = {};
        ::GetMenuStringA(m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        auto* btn = new SECMenuBtn;
        // The item at position 2 gets ID 0x80000002, and GetPopupMenu masks the top bit off to get
        // 2 back.
        btn->m_nID = menuBtnIdBase | static_cast<UINT>(i);
        btn->m_strText = text;
        // An item without a popup stores null, which makes GetPopupMenu ask the frame for one.
        btn->m_hSubMenu = ::GetSubMenu(m_hMenu, i);
        // For an item with a popup, GetMenuState puts the item count in the high byte, so the
        // flags have to be masked out and not compared whole.
        if (::GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))
            btn->m_nStyle |= TBBS_DISABLED;
        btn->Init(this, nullptr);
        insertBtn(GetBtnCount(), btn);
    }
    OnZoomChange(0);
    m_bLocked = wasLocked;
    // If the caller had already locked the bar, the layout is left to that caller.
    if (!m_hWnd || wasLocked)
        return;
    LayoutButtons();
    Invalidate();
    if (!bNoLayout)
        if (CFrameWnd* frame = GetDockingFrame(); frame && frame->m_hWnd)
            frame->RecalcLayout();
}

void SECMenuBar::EnableBitFlag(DWORD dwFlag, BOOL bEnable)
{
    m_dwBitFlags = bEnable ? (m_dwBitFlags | dwFlag) : (m_dwBitFlags & ~dwFlag);
    // Applied at once, so clearing SEC_MENUBAR_MDIBUTTONS takes the caption items off a bar that
    // shows them.
    OnZoomChange(0);
}

void SECMenuBar::takeOutCaptionBtns()
{
    // Items are matched by address, so caption buttons that a derived bar adds itself stay in the
    // list. Erasing drops the pointers and deletes nothing.
    m_btns.erase(std::remove_if(m_btns.begin(), m_btns.end(),
                                [this](SECStdBtn* btn) { return btn == &m_capMenuBtn || btn == &m_btnCaption; }),
                 m_btns.end());
}

void SECMenuBar::RemoveBtns()
{
    takeOutCaptionBtns();  // members, not the bar's to delete
    SECCustomToolBar::RemoveBtns();
}

// A maximised child's buttons ------------------------------------------------------------------------

CMDIChildWnd* SECMenuBar::activeChild(BOOL* pbZoomed) const
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pDockSite ? m_pDockSite : GetDockingFrame());
    // Set first so the caller reads a defined value even when there is no MDI frame.
    if (pbZoomed)
        *pbZoomed = FALSE;
    return frame && frame->m_hWndMDIClient ? frame->MDIGetActive(pbZoomed) : nullptr;
}

// Brings the caption items in line with the active child and returns 1 if anything changed,
// otherwise 0. A nonzero nFlag takes the items out whatever the child's state.
int SECMenuBar::OnZoomChange(int nFlag)
{
    BOOL zoomed = FALSE;
    CMDIChildWnd* child = activeChild(&zoomed);
    // The two items go in and out together, so the last button alone tells whether both are there.
    const bool shown = !m_btns.empty() && m_btns.back() == &m_btnCaption;
    const bool want = nFlag == 0 && IsBitFlagEnabled(SEC_MENUBAR_MDIBUTTONS) && child && zoomed &&
                      (child->GetStyle() & WS_SYSMENU);
    if (want)
    {
        auto icon = reinterpret_cast<HICON>(child->SendMessage(WM_GETICON, ICON_SMALL, 0));
        if (!icon)
            icon = reinterpret_cast<HICON>(child->SendMessage(WM_GETICON, ICON_BIG, 0));
        if (!icon)
            icon = reinterpret_cast<HICON>(::GetClassLongPtrA(child->m_hWnd, GCLP_HICONSM));
        const DWORD style = child->GetStyle() & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        // Nothing visible would change, so the relayout is skipped; this matters because the
        // method is called from many places.
        if (shown && icon == m_capMenuBtn.m_hIcon && style == m_btnCaption.m_dwChildStyle)
            return 0;
        m_capMenuBtn.m_hIcon = icon;
        m_btnCaption.m_dwChildStyle = style;
        m_btnCaption.m_nPressedPart = SECBtnCaption::partNone;
        if (!shown)
        {
            m_btns.insert(m_btns.begin(), &m_capMenuBtn);
            m_btns.push_back(&m_btnCaption);
            // The icon now stands at index 0, so a stored index moves with its button: 2 becomes
            // 3. A negative index means no button and stays.
            for (int* index : {&m_nPressed, &m_nHot, &m_nCurBtn})
                if (*index >= 0)
                    ++*index;
        }
    }
    else
    {
        if (!shown)
            return 0;
        takeOutCaptionBtns();
        // On removal the indices are dropped, not shifted, since one of them may refer to an item
        // that has just gone.
        for (int* index : {&m_nPressed, &m_nHot, &m_nCurBtn})
            *index = -1;
    }
    for (SECStdBtn* btn : {static_cast<SECStdBtn*>(&m_capMenuBtn), static_cast<SECStdBtn*>(&m_btnCaption)})
        btn->SetMode(m_bVertical);
    // The caption group stands at the far end of a horizontal bar.
    buttonsChanged(FALSE);
    if (want && !m_bVertical && m_hWnd)
    {
        CRect inside;
        GetInsideRect(inside);
        // With the inside ending at 800 and a group 60 wide, x becomes 740. If the menus already
        // push the group to 770 it stays there and does not cover them.
        m_btnCaption.SetPos(std::max(m_btnCaption.m_x, static_cast<int>(inside.right) - m_btnCaption.m_cx),
                            m_btnCaption.m_y);
    }
    return 1;
}

// The mouse ----------------------------------------------------------------------------------------

void SECMenuBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    int index = HitTestBtn(point);
    SECStdBtn* btn = GetBtn(index);
    // Clicks beside the buttons or on the gripper go straight to SECControlBar, past the toolbar's
    // own handling.
    if (!btn || gripperHit(point) != partNone)
    {
        SECControlBar::OnLButtonDown(nFlags, point);
        return;
    }
    // By type: a derived bar may show caption buttons of its own.
    if (auto* caption = dynamic_cast<SECBtnCaption*>(btn))
    {
        caption->m_nPressedPart = caption->PartHit(point);
        // OnLButtonUp finds the caption button again through this index, and the capture brings
        // the release here even if the mouse has left the bar.
        m_nPressed = index;
        caption->Invalidate();
        SetCapture();
        return;
    }
    if (btn->m_nType == SECStdBtn::typeCapMenu)
    {
        // The child's system menu below its icon; its commands go to the child.
        CMDIChildWnd* child = activeChild();
        // FALSE asks for the window's own system menu, which belongs to the child and must not be
        // destroyed here.
        HMENU system = child ? ::GetSystemMenu(child->m_hWnd, FALSE) : nullptr;
        if (!system)
            return;
        CRect rect = btn->GetRect();
        ClientToScreen(&rect);
        ::TrackPopupMenuEx(system, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, child->m_hWnd,
                           nullptr);
        return;
    }
    // TrackMenu returns only when the last popup has closed, and the buttons may have been rebuilt
    // by then, so btn must not be used after it.
    if (dynamic_cast<SECMenuBtn*>(btn) && !(btn->m_nStyle & TBBS_DISABLED))
        TrackMenu(index);
}

void SECMenuBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    auto* caption = dynamic_cast<SECBtnCaption*>(GetBtn(m_nPressed));
    if (!caption)
    {
        SECCustomToolBar::OnLButtonUp(nFlags, point);
        return;
    }
    // The part is saved before the state is cleared. All clean-up comes before the command is
    // sent, because closing or restoring the child can change this bar's buttons.
    int part = caption->m_nPressedPart;
    caption->m_nPressedPart = SECBtnCaption::partNone;
    m_nPressed = -1;
    if (GetCapture() == this)
        ::ReleaseCapture();
    caption->Invalidate();
    CMDIChildWnd* child = activeChild();
    // Releasing outside the pressed part cancels the click.
    if (!child || part == SECBtnCaption::partNone || caption->PartHit(point) != part)
        return;
    // Same order as the parts, which serve as the index.
    const WPARAM commands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
    child->SendMessage(WM_SYSCOMMAND, commands[part], 0);
}

void SECMenuBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // A double click on the child's icon runs its system menu's default item (Close).
    if (SECStdBtn* btn = GetBtn(HitTestBtn(point)); btn && btn->m_nType == SECStdBtn::typeCapMenu)
    {
        CMDIChildWnd* child = activeChild();
        HMENU system = child ? ::GetSystemMenu(child->m_hWnd, FALSE) : nullptr;
        // GetMenuDefaultItem returns -1 when no item is the default, and then nothing is sent.
        UINT item = system ? ::GetMenuDefaultItem(system, FALSE, 0) : static_cast<UINT>(-1);
        if (item != static_cast<UINT>(-1))
            child->SendMessage(WM_SYSCOMMAND, item, 0);
        return;
    }
    // The second press of a quick pair arrives as a double click; treating it as a plain press
    // keeps the buttons responsive.
    OnLButtonDown(nFlags, point);
}

void SECMenuBar::GetBarInfo(CControlBarInfo* pInfo)
{
    SECCustomToolBar::GetBarInfo(pInfo);
    if (auto* info = dynamic_cast<SECControlBarInfo*>(pInfo))
        info->m_dwTypeID = SEC_TYPEID_MENUBAR;
}

void SECMenuBar::GetBarInfoEx(SECControlBarInfo* pInfo)
{
    const bool captions = !m_btns.empty() && m_btns.back() == &m_btnCaption;
    // The caption items depend on the active child and not on the layout, so the base class gets
    // the list without them. They return to the same places, first and last, which keeps stored
    // indices valid.
    takeOutCaptionBtns();
    SECCustomToolBar::GetBarInfoEx(pInfo);
    if (captions)
    {
        m_btns.insert(m_btns.begin(), &m_capMenuBtn);
        m_btns.push_back(&m_btnCaption);
    }
}

void SECMenuBar::SetBarInfoEx(SECControlBarInfo* pInfo, CFrameWnd* pFrameWnd)
{
    // With a menu set, the buttons are rebuilt from it and the record's buttons are not used.
    if (m_hMenu)
        ResetMenus(TRUE);
    else
        SECCustomToolBar::SetBarInfoEx(pInfo, pFrameWnd);
    OnZoomChange(0);
}

BOOL SECMenuBar::DragButton(int, CPoint) { return FALSE; }

BOOL SECMenuBar::DropButton(CRect&, SECStdBtn*, BOOL) { return FALSE; }

// Popups ----------------------------------------------------------------------------------------------

int SECMenuBar::menuIndexAt(CPoint screen) const
{
    CPoint point = screen;
    ScreenToClient(&point);
    int index = HitTestBtn(point);
    // Caption items and empty space count as -1, so moving the mouse over them leaves the open
    // popup alone.
    return dynamic_cast<SECMenuBtn*>(GetBtn(index)) ? index : -1;
}

int SECMenuBar::neighbour(int nIndex, int nStep) const
{
    const int count = GetBtnCount();
    for (int i = 1; i <= count; ++i)
    {
        // The double modulo wraps in both directions: with 5 buttons, index 0 and step -1 give (-1
        // + 5) % 5 = 4. Starting from -1 with step 1 tries button 0 first. An empty bar skips the
        // loop, so there is no division by zero.
        int candidate = ((nIndex + nStep * i) % count + count) % count;
        auto* btn = dynamic_cast<SECMenuBtn*>(GetBtn(candidate));
        if (btn && !(btn->m_nStyle & (TBBS_DISABLED | TBBS_HIDDEN)))
            return candidate;
    }
    // With no usable button the start index comes back, which is -1 when called from ActivateMenu.
    return nIndex;
}

LRESULT CALLBACK SECMenuBar::menuFilter(int nCode, WPARAM wParam, LPARAM lParam)
{
    SECMenuBar* bar = trackingBar;
    if (bar && nCode == MSGF_MENU)
    {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        // Returning TRUE swallows the message, so the popup does not act on it as well.
        if (bar->MenuKeyEvent(msg) || bar->MenuMouseEvent(msg))
            return TRUE;
    }
    return ::CallNextHookEx(bar ? bar->m_hFilter : nullptr, nCode, wParam, lParam);
}

BOOL SECMenuBar::MenuMouseEvent(MSG* pMsg)
{
    if (pMsg->message != WM_MOUSEMOVE && pMsg->message != WM_LBUTTONDOWN)
        return FALSE;
    CPoint screen(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    // Mouse positions are relative to the message's window and are mapped to the screen; without a
    // window they are taken as screen positions already.
    if (pMsg->hwnd)
        ::MapWindowPoints(pMsg->hwnd, nullptr, &screen, 1);
    int index = menuIndexAt(screen);
    if (index < 0)
        return FALSE;
    if (pMsg->message == WM_LBUTTONDOWN && index == m_nTracking)
    {
        m_nNextTrack = -1;  // a click on the open menu's button closes it
        ::EndMenu();
        return TRUE;
    }
    if (index != m_nTracking)
    {
        // Must be set before EndMenu, since TrackMenu reads it as soon as the popup's loop
        // returns. Clearing m_bNextByKey opens the next popup without a selected item.
        m_nNextTrack = index;
        m_bNextByKey = FALSE;
        ::EndMenu();
        return TRUE;
    }
    return FALSE;
}

BOOL SECMenuBar::MenuKeyEvent(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_LEFT && pMsg->wParam != VK_RIGHT))
        return FALSE;
    // Right on an item that opens a submenu goes into it, not to the next popup.
    if (pMsg->wParam == VK_RIGHT && m_hOpenPopup)
        for (int i = 0, n = ::GetMenuItemCount(m_hOpenPopup); i < n; ++i)
            if ((::GetMenuState(m_hOpenPopup, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) &&
                ::GetSubMenu(m_hOpenPopup, i))
                return FALSE;
    // If no other button is usable, neighbour comes back to the current one and the same popup
    // opens again.
    m_nNextTrack = neighbour(m_nTracking, pMsg->wParam == VK_RIGHT ? 1 : -1);
    m_bNextByKey = TRUE;
    ::EndMenu();
    return TRUE;
}

UINT SECMenuBar::GetMenuMessage()
{
    // Windows gives the same number to each caller registering this string, so the frame can
    // recognise the message by name. One registration is enough.
    static const UINT message = ::RegisterWindowMessageA("WM_SECGETMENU");
    return message;
}

HMENU SECMenuBar::GetPopupMenu(int nIndex)
{
    auto* btn = dynamic_cast<SECMenuBtn*>(GetBtn(nIndex));
    if (!btn)
        return nullptr;
    if (btn->m_hSubMenu)
        return btn->m_hSubMenu;
    CWnd* frame = commandTarget();
    if (!frame || !frame->m_hWnd)
        return nullptr;
    // The popup's index, not the button's: a maximised child's icon may stand before the menus.
    auto* menuBtn = dynamic_cast<SECTBMenuBtn*>(btn);
    const UINT_PTR popup = menuBtn ? menuBtn->m_menuData[1] : (btn->m_nID & ~menuBtnIdBase);
    auto menu = reinterpret_cast<HMENU>(frame->SendMessage(GetMenuMessage(), 0, static_cast<LPARAM>(popup)));
    // A frame that does not handle the message normally answers 0, so the reply counts as a menu
    // only after IsMenu confirms it.
    return menu && ::IsMenu(menu) ? menu : nullptr;
}

void SECMenuBar::TrackMenu(int nIndex, BOOL bKeyboard)
{
    CWnd* owner = commandTarget();
    // A second call while a popup is open on this thread does nothing, so loops do not nest.
    if (trackingBar || !owner)
        return;
    trackingBar = this;
    // An open popup runs its own message loop and the bar's handlers do not see that input; the
    // hook does. It is limited to this thread.
    m_hFilter = ::SetWindowsHookExA(WH_MSGFILTER, menuFilter, nullptr, ::GetCurrentThreadId());
    while (auto* btn = dynamic_cast<SECMenuBtn*>(GetBtn(nIndex)))
    {
        m_nTracking = nIndex;
        // Reset for each popup, so one closed by a command or Escape leaves -1, and the loop ends
        // when no button is found for it.
        m_nNextTrack = -1;
        m_hOpenPopup = GetPopupMenu(nIndex);
        btn->m_nStyle |= TBBS_PRESSED;
        btn->Invalidate();
        // Paints the pressed look now, because the popup call below blocks.
        UpdateWindow();
        CRect rect = btn->GetRect();
        ClientToScreen(&rect);
        // Keeps the popup off the button: where there is no room below, Windows places it above
        // the rectangle instead of over it.
        TPMPARAMS exclude{sizeof exclude, rect};
        // With no popup to show, m_nNextTrack is still -1, so the button is released and the loop
        // ends.
        if (m_hOpenPopup)
        {
            // Opened with the keyboard, the popup starts with its first item selected.
            if (bKeyboard)
                ::PostMessageA(owner->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
            ::TrackPopupMenuEx(m_hOpenPopup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, rect.left,
                               rect.bottom, owner->m_hWnd, &exclude);
        }
        // The buttons may have been rebuilt while the popup was open: the one at the index now.
        if (SECStdBtn* shown = GetBtn(nIndex))
        {
            shown->m_nStyle &= ~TBBS_PRESSED;
            shown->Invalidate();
        }
        nIndex = m_nNextTrack;
        bKeyboard = m_bNextByKey;
    }
    // All tracking state is cleared only after the loop, so switching between popups keeps the
    // same hook. Resetting trackingBar lets the next TrackMenu call in.
    m_nTracking = -1;
    m_hOpenPopup = nullptr;
    ::UnhookWindowsHookEx(m_hFilter);
    m_hFilter = nullptr;
    trackingBar = nullptr;
    UpdateWindow();
}

void SECMenuBar::CancelMenu()
{
    // EndMenu closes whatever menu is active on the thread, so it is called only while this bar is
    // tracking.
    if (m_nTracking < 0)
        return;
    // Without this, a switch chosen just before would open the next popup instead of closing the
    // menu.
    m_nNextTrack = -1;
    ::EndMenu();
}

BOOL SECMenuBar::ActivateMenu(UINT nChar)
{
    // Character 0 stands for activation without a letter and opens the first button that is
    // neither disabled nor hidden.
    if (nChar == 0)
    {
        int first = neighbour(-1, 1);
        if (first < 0 || !GetBtn(first))
            return FALSE;
        TrackMenu(first, TRUE);
        return TRUE;
    }
    // Both sides are upper case, so 'f' matches "&File". If two buttons share a letter, the first
    // on the bar wins.
    const char letter = static_cast<char>(std::toupper(static_cast<int>(nChar)));
    for (int i = 0; i < GetBtnCount(); ++i)
        if (auto* btn = dynamic_cast<SECMenuBtn*>(GetBtn(i)); btn && !btn->IsHidden() && btn->GetMnemonic() == letter)
        {
            TrackMenu(i, TRUE);
            return TRUE;
        }
    // FALSE tells the caller that no button took the character. TRUE is returned only after the
    // popup has closed again.
    return FALSE;
}
