/*
 * Draws a workbook's row of sheet tabs and activates the sheet whose tab is clicked. The workbook
 * fills m_sheets with window handles in tab order, and m_tabRects caches one rectangle for each.
 * InvalidateTabs empties that cache; painting, or the next question for a rectangle, fills it
 * again through layoutTabs.
 */
#include <stingray/AuxData.h>
#include <stingray/Workbook.h>

#include <algorithm>

BEGIN_MESSAGE_MAP(SECWorkbookTabs, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int iconSize = 16;
constexpr int tabPadding = 6;
constexpr int tabOverlap = 2;

HICON sheetIcon(HWND sheet)
{
    // The permanent map yields the sheet's own C++ object or null, never a temporary wrapper.
    // Other windows are asked for their small icon, then for that of their class.
    if (auto* worksheet = dynamic_cast<SECWorksheetWnd*>(CWnd::FromHandlePermanent(sheet)))
        return worksheet->GetSheetIcon();
    auto icon = reinterpret_cast<HICON>(::SendMessageA(sheet, WM_GETICON, ICON_SMALL, 0));
    return icon ? icon : reinterpret_cast<HICON>(::GetClassLongPtrA(sheet, GCLP_HICONSM));
}

CString sheetTitle(HWND sheet)
{
    // A title longer than 255 characters is cut to fit the buffer and its ending null.
    char text[256] = {};
    ::GetWindowTextA(sheet, text, sizeof text);
    return text;
}

} // namespace

BOOL SECWorkbookTabs::Create(SECWorkbookWnd* pWorkbook, UINT nID)
{
    m_pWorkbook = pWorkbook;
    // Created with an empty rectangle; the workbook's RecalcLayout gives the row its place.
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), pWorkbook, nID);
}

int SECWorkbookTabs::GetHeight() const { return iconSize + 8; }

CWnd* SECWorkbookTabs::GetTabWnd(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetTabCount() ? CWnd::FromHandle(m_sheets[static_cast<size_t>(nIndex)]) : nullptr;
}

void SECWorkbookTabs::layoutTabs(CDC& dc) const
{
    m_tabRects.clear();
    // The same font as in OnPaint, or the measured widths would not fit the drawn titles.
    CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    int x = tabOverlap;
    for (HWND sheet : m_sheets)
    {
        CString title = sheetTitle(sheet);
        SIZE text{};
        ::GetTextExtentPoint32A(dc.m_hDC, title, title.GetLength(), &text);
        // A title 40 pixels wide gives 6 + 16 + 4 + 40 + 6 = 72. The first tab then runs from 2 to
        // 74 and the next starts at 72, two pixels under it.
        int width = tabPadding + iconSize + 4 + static_cast<int>(text.cx) + tabPadding;
        m_tabRects.emplace_back(x, 0, x + width, GetHeight() - 1);
        x += width - tabOverlap;
    }
    dc.SelectObject(old);
}

CRect SECWorkbookTabs::GetTabRect(int nIndex) const
{
    // Only a differing count shows here that the cache is stale, so a new title or icon has to go
    // through InvalidateTabs.
    if (m_tabRects.size() != m_sheets.size() && m_hWnd)
    {
        CClientDC dc(const_cast<SECWorkbookTabs*>(this));
        layoutTabs(dc);
    }
    return nIndex >= 0 && nIndex < static_cast<int>(m_tabRects.size()) ? m_tabRects[static_cast<size_t>(nIndex)]
                                                                        : CRect();
}

int SECWorkbookTabs::TabHit(CPoint point) const
{
    // The first match wins, so a point where two tabs overlap belongs to the left one, even if the
    // right one is active.
    for (int i = 0; i < GetTabCount(); ++i)
        if (GetTabRect(i).PtInRect(point))
            return i;
    return -1;
}

void SECWorkbookTabs::InvalidateTabs()
{
    m_tabRects.clear();
    if (m_hWnd)
        Invalidate(FALSE);
}

// OnPaint covers the whole client area from its buffer; erasing first would only flicker.
BOOL SECWorkbookTabs::OnEraseBkgnd(CDC*) { return TRUE; }

void SECWorkbookTabs::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC* canvas = m_paintBuffer.Begin(paint, client.Size());
    if (!canvas)
        return;
    CDC& dc = *canvas;
    dc.FillSolidRect(&client, secData.clrBtnFace);
    dc.FillSolidRect(client.left, client.top, client.Width(), 1, secData.clrWindowFrame);
    // Laid out anew at each paint, so that m_tabRects has an entry for every index used below.
    layoutTabs(dc);
    HWND active = m_pWorkbook ? m_pWorkbook->MDIGetActive()->GetSafeHwnd() : nullptr;
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(secData.clrBtnText);
    // The active tab last: it overlaps its neighbours.
    std::vector<int> order;
    // Stays -1 if the active window is not among the sheets; the tabs are then all drawn as
    // inactive.
    int activeIndex = -1;
    for (int i = 0; i < GetTabCount(); ++i)
    {
        if (m_sheets[static_cast<size_t>(i)] == active)
            activeIndex = i;
        else
            order.push_back(i);
    }
    if (activeIndex >= 0)
        order.push_back(activeIndex);
    for (int i : order)
    {
        CRect tab = m_tabRects[static_cast<size_t>(i)];
        const bool isActive = i == activeIndex;
        // An inactive tab ends two pixels higher, at 21 instead of 23, which makes the active one
        // stand out.
        if (!isActive)
            tab.DeflateRect(0, 0, 0, 2);
        dc.FillSolidRect(&tab, isActive ? ::GetSysColor(COLOR_WINDOW) : secData.clrBtnFace);
        dc.Draw3dRect(&tab, secData.clrBtnHilite, secData.clrBtnShadow);
        HWND sheet = m_sheets[static_cast<size_t>(i)];
        if (HICON icon = sheetIcon(sheet))
            ::DrawIconEx(dc.m_hDC, tab.left + tabPadding, tab.top + (tab.Height() - iconSize) / 2, icon, iconSize,
                         iconSize, 0, nullptr, DI_NORMAL);
        CRect text(tab.left + tabPadding + iconSize + 4, tab.top, tab.right - tabPadding / 2, tab.bottom);
        dc.DrawText(sheetTitle(sheet), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    dc.SelectObject(oldFont);
    m_paintBuffer.End(paint);
}

void SECWorkbookTabs::OnLButtonDown(UINT, CPoint point)
{
    int hit = TabHit(point);
    if (hit >= 0 && m_pWorkbook)
        m_pWorkbook->MDIActivate(GetTabWnd(hit));
}
