/*
 * Shows a strip of tabs and tells the parent window which one was clicked. The control owns the
 * tab records; a change to the list, a caption, an icon or a font goes through RecalcLayout, which
 * measures each tab's length into m_extents. From these lengths and the scroll offset tabRect
 * works out the rectangles that painting, hit testing and scrolling share. The derived classes
 * supply DrawTab for the look of a single tab. No client window is shown or hidden here: that is
 * left to the parent on TCM_TABSEL.
 */
#include <stingray/TabWnd.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(SECTabControlBase, CWnd)
IMPLEMENT_DYNAMIC(SECTabControl, SECTabControlBase)
IMPLEMENT_DYNAMIC(SEC3DTabControl, SECTabControlBase)

namespace {

const int kTabPadding = 16;     // around a caption, along the strip
const int kIconSpace = 20;      // a 16-pixel icon and its gap
const int kStripMargin = 10;    // the strip's thickness beyond the font's height
const int kStripStart = 2;      // the gap before the first tab

// A null font, or one without a handle, falls back to the stock GUI font.
HFONT fontHandle(CFont* font)
{
    return font && font->GetSafeHandle() ? static_cast<HFONT>(font->GetSafeHandle())
                                         : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The text angle in tenths of a degree, counter-clockwise, so 900 runs upwards. It is 0 if the
// font cannot be read.
int escapementOf(HFONT font)
{
    LOGFONTA description = {};
    return ::GetObjectA(font, sizeof description, &description) ? description.lfEscapement : 0;
}

} // namespace

SECTab::SECTab() : m_pClient(nullptr), m_hMenu(nullptr), m_pExtra(nullptr), m_hIcon(nullptr), m_bEnabled(TRUE) {}

BEGIN_MESSAGE_MAP(SECTabControlBase, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_SIZE()
END_MESSAGE_MAP()

SECTabControlBase::SECTabControlBase()
    : m_nActiveTab(-1), m_nScroll(0), m_dwTabStyle(TWS_TABS_ON_BOTTOM), m_pFontActive(nullptr), m_pFontInactive(nullptr)
{
}

SECTabControlBase::~SECTabControlBase()
{
    for (SECTab* tab : m_tabs)
        delete tab;
}

BOOL SECTabControlBase::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The low word holds the tab style; the side defaults to the bottom.
    m_dwTabStyle = dwStyle & 0xFFFF;
    if (!(m_dwTabStyle & TWS_TABS_ON_SIDES))
        m_dwTabStyle |= TWS_TABS_ON_BOTTOM;
    return CWnd::Create(nullptr, "", (dwStyle & 0xFFFF0000) | WS_CHILD, rect, pParentWnd, nID);
}

SECTab* SECTabControlBase::GetTabPtr(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetTabCount() ? m_tabs[static_cast<size_t>(nIndex)] : nullptr;
}

// An index out of range is clamped, so a negative one inserts at the front and a large one
// appends. The control owns the returned record and deletes it in DeleteTab or its destructor; the
// client, menu and extra data are only stored.
SECTab* SECTabControlBase::InsertTab(int nIndex, LPCSTR lpszLabel, CWnd* pClient, HMENU hMenu, void* pExtra)
{
    nIndex = std::clamp(nIndex, 0, GetTabCount());
    auto* tab = new SECTab;
    tab->m_csLabel = lpszLabel ? lpszLabel : "";
    tab->m_pClient = pClient;
    tab->m_hMenu = hMenu;
    tab->m_pExtra = pExtra;
    m_tabs.insert(m_tabs.begin() + nIndex, tab);
    // Keeps the same tab active: with tab 1 active, inserting at 1 makes it tab 2. With no active
    // tab the index is -1 and stays so.
    if (m_nActiveTab >= nIndex)
        ++m_nActiveTab;
    RecalcLayout();
    return tab;
}

void SECTabControlBase::DeleteTab(int nIndex)
{
    if (!GetTabPtr(nIndex))
        return;
    delete m_tabs[static_cast<size_t>(nIndex)];
    m_tabs.erase(m_tabs.begin() + nIndex);
    // Removing a tab before the active one shifts the index down. If the active tab itself goes,
    // the next one takes its place, or the previous one if it was last; after the only tab the
    // index is -1. The parent is not told.
    if (nIndex < m_nActiveTab || m_nActiveTab >= GetTabCount())
        --m_nActiveTab;
    RecalcLayout();
}

// Changes the index and repaints the two tabs but sends nothing; only a mouse click notifies the
// parent.
void SECTabControlBase::ActivateTab(int nIndex)
{
    if (!GetTabPtr(nIndex) || nIndex == m_nActiveTab)
        return;
    int previous = m_nActiveTab;
    m_nActiveTab = nIndex;
    InvalidateTab(previous);
    InvalidateTab(nIndex);
}

void SECTabControlBase::ScrollToTab(int nIndex)
{
    if (!GetTabPtr(nIndex) || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    int length = IsVertical() ? client.Height() : client.Width();
    CRect rect = tabRect(nIndex);
    int start = IsVertical() ? rect.top : rect.left;
    int end = IsVertical() ? rect.bottom : rect.right;
    // A tab starting at -30 changes the scroll by -32 and then starts at 2, the usual gap. One
    // ending at 350 in a strip of 300 adds 50 and then ends at the edge.
    if (start < 0)
        m_nScroll += start - kStripStart;
    else if (end > length)
        m_nScroll += end - length;
    Invalidate();
}

BOOL SECTabControlBase::TabHit(int nIndex, CPoint point) const
{
    // PtInRect leaves out the right and bottom edges, so a point between two neighbours belongs to
    // one of them only.
    return GetTabPtr(nIndex) && tabRect(nIndex).PtInRect(point);
}

void SECTabControlBase::InvalidateTab(int nIndex)
{
    if (!m_hWnd || !GetTabPtr(nIndex))
        return;
    CRect rect = tabRect(nIndex);
    rect.InflateRect(2, 2);
    InvalidateRect(&rect, FALSE);
}

int SECTabControlBase::labelLength(CDC& dc, const SECTab& tab, BOOL bActive) const
{
    HGDIOBJ old = ::SelectObject(dc.m_hDC, fontHandle(bActive ? m_pFontActive : m_pFontInactive));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc.m_hDC, tab.m_csLabel, tab.m_csLabel.GetLength(), &size);
    ::SelectObject(dc.m_hDC, old);
    // A caption of 40 pixels needs 56, or 76 with an icon.
    return size.cx + kTabPadding + (tab.m_hIcon ? kIconSpace : 0);
}

void SECTabControlBase::RecalcLayout()
{
    m_extents.clear();
    HDC screen = ::GetDC(nullptr);
    CDC dc;
    dc.Attach(screen);
    // The larger of the active and inactive lengths is kept, so activating a tab does not shift
    // the ones after it.
    for (const SECTab* tab : m_tabs)
        m_extents.push_back(std::max(labelLength(dc, *tab, TRUE), labelLength(dc, *tab, FALSE)));
    // The destructor of CDC would delete an attached DC, but this one came from GetDC and has to
    // be released instead.
    dc.Detach();
    ::ReleaseDC(nullptr, screen);
    if (m_hWnd)
        Invalidate();
}

// With lengths of 60 and 80 and no scrolling, tab 1 runs from 62 to 142 along the strip. The
// rectangle is empty for a bad index or a tab not yet measured, and may lie outside the client
// when scrolled.
CRect SECTabControlBase::tabRect(int nIndex) const
{
    if (!GetTabPtr(nIndex) || static_cast<size_t>(nIndex) >= m_extents.size())
        return CRect(0, 0, 0, 0);
    int offset = kStripStart - m_nScroll;
    for (int i = 0; i < nIndex; ++i)
        offset += m_extents[static_cast<size_t>(i)];
    int thickness = GetStripThickness();
    int extent = m_extents[static_cast<size_t>(nIndex)];
    return IsVertical() ? CRect(0, offset, thickness, offset + extent) : CRect(offset, 0, offset + extent, thickness);
}

int SECTabControlBase::GetStripThickness() const
{
    HDC screen = ::GetDC(nullptr);
    int height = 0;
    // The taller font decides, so both fit: heights of 13 and 16 give a strip of 26.
    for (CFont* font : {m_pFontActive, m_pFontInactive}) {
        HGDIOBJ old = ::SelectObject(screen, fontHandle(font));
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(screen, &metrics);
        ::SelectObject(screen, old);
        height = std::max<int>(height, metrics.tmHeight);
    }
    ::ReleaseDC(nullptr, screen);
    return height + kStripMargin;
}

BOOL SECTabControlBase::GetTabInfo(int nIndex, LPCSTR& lpszLabel, BOOL& bSelected, CWnd*& pClient, HMENU& hMenu,
                                   void*& pExtra) const
{
    SECTab* tab = GetTabPtr(nIndex);
    if (!tab)
        return FALSE;
    // Points into the tab's own string, so it is good only until the tab is renamed or deleted.
    lpszLabel = tab->m_csLabel;
    bSelected = nIndex == m_nActiveTab;
    pClient = tab->m_pClient;
    hMenu = tab->m_hMenu;
    pExtra = tab->m_pExtra;
    return TRUE;
}

void SECTabControlBase::RenameTab(int nIndex, LPCSTR lpszLabel)
{
    if (SECTab* tab = GetTabPtr(nIndex)) {
        InvalidateTab(nIndex);
        tab->m_csLabel = lpszLabel ? lpszLabel : "";
        RecalcLayout();
    }
}

void SECTabControlBase::SetTabIcon(int nIndex, HICON hIcon)
{
    if (SECTab* tab = GetTabPtr(nIndex)) {
        // Only the handle is kept; the former icon is not destroyed here.
        tab->m_hIcon = hIcon;
        RecalcLayout();
    }
}

void SECTabControlBase::EnableTab(int nIndex, BOOL bEnable)
{
    if (SECTab* tab = GetTabPtr(nIndex)) {
        tab->m_bEnabled = bEnable;
        InvalidateTab(nIndex);
    }
}

BOOL SECTabControlBase::IsTabEnabled(int nIndex) const
{
    SECTab* tab = GetTabPtr(nIndex);
    return tab && tab->m_bEnabled;
}

void SECTabControlBase::SetTabStyle(DWORD dwStyle, BOOL bRedraw)
{
    m_dwTabStyle = dwStyle;
    // The offset was measured along the old direction of the strip, which may differ from the new
    // one.
    m_nScroll = 0;
    if (bRedraw)
        RecalcLayout();
}

// The font is kept by pointer and must outlive its use here; null selects the default font. The
// strip is measured again in either case, and bRedraw only makes the painting happen at once.
void SECTabControlBase::SetFontActiveTab(CFont* pFont, BOOL bRedraw)
{
    m_pFontActive = pFont;
    RecalcLayout();
    if (bRedraw && m_hWnd)
        UpdateWindow();
}

void SECTabControlBase::SetFontInactiveTab(CFont* pFont, BOOL bRedraw)
{
    m_pFontInactive = pFont;
    RecalcLayout();
    if (bRedraw && m_hWnd)
        UpdateWindow();
}

void SECTabControlBase::drawLabel(CDC& dc, const SECTab& tab, const CRect& rect, BOOL bActive)
{
    HFONT font = fontHandle(bActive ? m_pFontActive : m_pFontInactive);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    ::SetTextColor(dc.m_hDC, ::GetSysColor(tab.m_bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    CRect text = rect;
    int escapement = escapementOf(font);
    if (tab.m_hIcon) {
        bool vertical = IsVertical();
        int x = vertical ? rect.left + (rect.Width() - 16) / 2 : rect.left + kTabPadding / 2;
        int y = vertical ? (escapement == 900 ? rect.bottom - kTabPadding / 2 - 16 : rect.top + kTabPadding / 2)
                         : rect.top + (rect.Height() - 16) / 2;
        ::DrawIconEx(dc.m_hDC, x, y, tab.m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
        // The icon sits where the text begins and the text moves past it. Running upwards, the
        // icon covers bottom - 24 to bottom - 8 and the text starts at bottom - 28.
        if (vertical && escapement == 900)
            text.bottom -= kIconSpace;
        else if (vertical)
            text.top += kIconSpace;
        else
            text.left += kIconSpace;
    }
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc.m_hDC, &metrics);
    // TextOut turns the text about the top left corner of its first character. Upwards that corner
    // is at the left and bottom, downwards at the right and top; in a tab 26 wide a 16-pixel font
    // is set in by 5.
    if (escapement == 900) {  // upwards, from the bottom
        ::TextOutA(dc.m_hDC, text.left + (text.Width() - metrics.tmHeight) / 2, text.bottom - kTabPadding / 2,
                   tab.m_csLabel, tab.m_csLabel.GetLength());
    } else if (escapement == -900 || escapement == 2700) {  // downwards, from the top
        ::TextOutA(dc.m_hDC, text.right - (text.Width() - metrics.tmHeight) / 2, text.top + kTabPadding / 2,
                   tab.m_csLabel, tab.m_csLabel.GetLength());
    } else {
        if (!tab.m_hIcon)
            text.left += kTabPadding / 2;
        ::DrawTextA(dc.m_hDC, tab.m_csLabel, tab.m_csLabel.GetLength(), &text,
                    DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    }
    ::SelectObject(dc.m_hDC, old);
}

// Painted off screen in one piece: the strip's background, the other tabs, the active one last.
void SECTabControlBase::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap picture;
    // The client area can be empty, so at least one pixel is asked for.
    picture.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
    CBitmap* oldPicture = memory.SelectObject(&picture);
    memory.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < GetTabCount(); ++i)
        if (i != m_nActiveTab)
            DrawTab(memory, i, tabRect(i), FALSE);
    if (GetTabPtr(m_nActiveTab))
        DrawTab(memory, m_nActiveTab, tabRect(m_nActiveTab), TRUE);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, being declared after it, so it must be out of
    // the DC by then.
    memory.SelectObject(oldPicture);
}

BOOL SECTabControlBase::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area, so erasing first would only flicker.
    return TRUE;
}

void SECTabControlBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    for (int i = 0; i < GetTabCount(); ++i) {
        if (!TabHit(i, point))
            continue;
        // A disabled tab takes the click without effect. For an enabled one the parent is told
        // even if it was already active, and by then the active index is set.
        if (IsTabEnabled(i)) {
            ActivateTab(i);
            if (CWnd* parent = GetParent())
                parent->SendMessage(TCM_TABSEL, static_cast<WPARAM>(i));
        }
        return;
    }
}

void SECTabControlBase::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Invalidate();
}

void SECTabControl::DrawTab(CDC& dc, int nIndex, const CRect& rect, BOOL bActive)
{
    CRect button = rect;
    // Leaves a gap between neighbouring buttons, whose rectangles touch.
    button.DeflateRect(1, 2);
    dc.FillSolidRect(&button, ::GetSysColor(bActive ? COLOR_WINDOW : COLOR_BTNFACE));
    // Swapping light and shadow makes the active button look pressed in.
    dc.Draw3dRect(&button, ::GetSysColor(bActive ? COLOR_3DSHADOW : COLOR_3DHILIGHT),
                  ::GetSysColor(bActive ? COLOR_3DHILIGHT : COLOR_3DSHADOW));
    drawLabel(dc, *GetTabPtr(nIndex), button, bActive);
}

void SEC3DTabControl::DrawTab(CDC& dc, int nIndex, const CRect& rect, BOOL bActive)
{
    CRect tab = rect;
    // The active tab reaches into the client side; the others stand back from it.
    DWORD side = m_dwTabStyle & TWS_TABS_ON_SIDES;
    int back = bActive ? 0 : 2;
    if (side == TWS_TABS_ON_TOP)
        tab.top += back;
    else if (side == TWS_TABS_ON_LEFT)
        tab.left += back;
    else if (side == TWS_TABS_ON_RIGHT)
        tab.right -= back;
    else
        tab.bottom -= back;
    dc.FillSolidRect(&tab, ::GetSysColor(bActive ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.Draw3dRect(&tab, ::GetSysColor(COLOR_3DHILIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    drawLabel(dc, *GetTabPtr(nIndex), tab, bActive);
}
