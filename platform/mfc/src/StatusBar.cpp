/*
 * Drives the system's status bar control as a bar of a frame window. The lists m_ids and m_panes
 * describe the panes and must keep the same length and order. updateParts turns the pane widths
 * into the right edges the control wants, and runs again whenever the panes or the window size
 * change. The texts live in the control itself, so Create must come before SetIndicators.
 */
#include "ThreadState.h"
#include <commctrl.h>
#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr int defaultPaneWidth = 80;

} // namespace

CStatusBar::CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    mfc_internal::initCommonControls();
    // The CBRS bits belong to the bar's layout. They are kept here and masked out of the window
    // style, where the control could read them as styles of its own.
    m_dwStyle = dwStyle & CBRS_ALL;
    // The common control draws the panes; the frame's layout places it.
    DWORD style = (dwStyle & ~CBRS_ALL) | WS_CHILD | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    // The size starts at zero because the CCS flags stop the control from placing itself, and the
    // frame's layout sets the real one.
    return CreateEx(0, STATUSCLASSNAMEA, nullptr, style, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    m_panes.clear();
    // The first pane stretches, marked by a width of -1; the others start with a fixed width.
    for (int i = 0; i < nIDCount; ++i)
        m_panes.push_back(Pane{m_ids[i], i == 0 ? static_cast<UINT>(SBPS_STRETCH) : 0u, i == 0 ? -1 : defaultPaneWidth});
    // The parts must be set up before the texts that go into them.
    updateParts();
    for (int i = 0; i < nIDCount; ++i)
    {
        CString text;
        if (m_ids[i] != 0)
            text.LoadString(m_ids[i]);
        SetPaneText(i, text);
    }
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_ids[static_cast<size_t>(nIndex)] : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    if (nIndex >= 0 && nIndex < GetCount())
        ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    if (!::SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszNewText)))
        return FALSE;
    if (bUpdate)
        ::UpdateWindow(m_hWnd);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    CString text;
    if (nIndex < 0 || nIndex >= GetCount())
        return text;
    // The low word holds the length and the high word the drawing style, so the latter is cut off.
    // The buffer needs one character more for the terminating zero.
    int length = LOWORD(::SendMessageA(m_hWnd, SB_GETTEXTLENGTHA, static_cast<WPARAM>(nIndex), 0));
    LPSTR buffer = text.GetBuffer(length + 1);
    ::SendMessageA(m_hWnd, SB_GETTEXTA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer(length);
    return text;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_ids[static_cast<size_t>(nIndex)] = nID;
    // A stretching pane ignores cxWidth and stores -1, the mark updateParts looks for.
    m_panes[static_cast<size_t>(nIndex)] = Pane{nID, nStyle, (nStyle & SBPS_STRETCH) ? -1 : cxWidth};
    updateParts();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // A wrong index leaves the caller's variables untouched, so they should be set beforehand.
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

void CStatusBar::updateParts()
{
    if (!m_hWnd || m_panes.empty())
        return;
    CRect client;
    GetClientRect(&client);
    int fixed = 0;
    for (const Pane& pane : m_panes)
        fixed += pane.width > 0 ? pane.width : 0;
    // The stretching panes share what the fixed ones leave.
    int stretching = static_cast<int>(std::count_if(m_panes.begin(), m_panes.end(), [](const Pane& p) { return p.width < 0; }));
    // Never negative, so when the fixed panes are wider than the window the stretching ones shrink
    // to nothing and the edges still do not run backwards.
    int spare = std::max(0, client.Width() - fixed);
    std::vector<int> rights;
    int right = 0;
    for (const Pane& pane : m_panes)
    {
        // The control wants right edges, not widths, hence the running sum. In a window 500 wide,
        // panes of -1, 80 and 80 leave 340 spare, and the edges are 340, 420 and 500.
        right += pane.width >= 0 ? pane.width : (stretching ? spare / stretching : 0);
        rights.push_back(right);
    }
    // -1 extends the last part to the window's edge, which also takes up the pixels lost in the
    // division. The early return above ensures that there is a last element.
    rights.back() = -1;
    ::SendMessageA(m_hWnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    HDC dc = ::GetDC(m_hWnd);
    auto font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    // Without a font of its own the control returns null, and the default GUI font is measured in
    // its place.
    HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // The large width asks for all the room there is. The height is one line of text plus 8
    // pixels, so a font 13 high gives 21.
    return CSize(32767, metrics.tmHeight + 8);
}

void CStatusBar::OnSize(UINT, int, int)
{
    // The control handles its new size first; then the edges are computed from the new client
    // width.
    Default();
    updateParts();
}

// The control paints itself, so the message goes directly to it and no handler of the base class
// draws in its place.
void CStatusBar::OnPaint() { Default(); }

BOOL CStatusBar::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
