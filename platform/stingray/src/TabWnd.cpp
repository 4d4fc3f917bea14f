/*
 * Hosts a tab strip and a set of client windows, of which the active one is shown beside the
 * strip. A click reaches OnTabSelect as TCM_TABSEL and goes on to ActivateTab, which records the
 * client, brings the strip into step, hides the previous client, lays out and shows the new one.
 * The strip object comes from CreateTabCtrl in the derived classes, so tabs can be added only
 * after Create has succeeded; before that the methods find no strip and do nothing or return empty
 * results. RecalcLayout divides the area by the side held in m_dwTabStyle.
 */
#include <stingray/TabWnd.h>

IMPLEMENT_DYNAMIC(SECTabWndBase, CWnd)
IMPLEMENT_DYNAMIC(SECTabWnd, SECTabWndBase)
IMPLEMENT_DYNAMIC(SEC3DTabWnd, SECTabWndBase)

namespace {
const UINT kStripId = 1;
}

BEGIN_MESSAGE_MAP(SECTabWndBase, CWnd)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(TCM_TABSEL, OnTabSelect)
END_MESSAGE_MAP()

SECTabWndBase::SECTabWndBase() : m_pTabCtrl(nullptr), m_pActiveWnd(nullptr), m_dwTabStyle(TWS_TABS_ON_BOTTOM) {}

SECTabWndBase::~SECTabWndBase()
{
    // The strip object belongs to this window; the clients are not deleted here.
    delete m_pTabCtrl;
}

// The style's low word is the tab style; the window itself gets the rest (without scroll bars:
// they belong to the clients).
BOOL SECTabWndBase::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwTabStyle = dwStyle & 0xFFFF;
    // A style that names no side puts the tabs at the bottom.
    if (!(m_dwTabStyle & TWS_TABS_ON_SIDES))
        m_dwTabStyle |= TWS_TABS_ON_BOTTOM;
    // WS_CLIPCHILDREN keeps the fill in OnEraseBkgnd off the strip and the client, which would
    // otherwise flicker on each resize.
    DWORD windowStyle = (dwStyle & 0xFFFF0000 & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CHILD | WS_CLIPCHILDREN;
    if (!CWnd::Create(nullptr, "", windowStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // The strip's handle is looked at only once CreateTabCtrl has reported success and so has set
    // m_pTabCtrl. On failure the window goes, but the strip object stays until the destructor.
    if (!CreateTabCtrl(m_dwTabStyle, kStripId) || !m_pTabCtrl->m_hWnd) {
        DestroyWindow();
        return FALSE;
    }
    // A WM_SIZE sent while the window was being created found no strip and placed nothing, so the
    // first layout is made here.
    RecalcLayout();
    return TRUE;
}

SECTab* SECTabWndBase::AddTab(CWnd* pClient, LPCSTR lpszLabel, HMENU hMenu, void* pExtra)
{
    // The count is one past the last index, so the tab is appended.
    return InsertTab(pClient, GetTabCount(), lpszLabel, hMenu, pExtra);
}

SECTab* SECTabWndBase::InsertTab(CWnd* pClient, int nIndex, LPCSTR lpszLabel, HMENU hMenu, void* pExtra)
{
    if (!m_pTabCtrl || !pClient)
        return nullptr;
    SECTab* tab = m_pTabCtrl->InsertTab(nIndex, lpszLabel, pClient, hMenu, pExtra);
    // The first tab becomes active at once. Its index is looked up again, so it holds wherever the
    // strip put the tab. Later clients are hidden, as only the active one may be seen.
    if (!m_pActiveWnd)
        ActivateTab(pClient, FindTab(pClient));
    else if (pClient != m_pActiveWnd && pClient->m_hWnd)
        pClient->ShowWindow(SW_HIDE);
    return tab;
}

void SECTabWndBase::RemoveTab(CWnd* pClient)
{
    // With the same client on several tabs, the one with the lowest index goes.
    int index = FindTab(pClient);
    if (index >= 0)
        RemoveTab(index);
}

void SECTabWndBase::RemoveTab(int nIndex)
{
    SECTab* tab = GetTabPtr(nIndex);
    if (!tab)
        return;
    // The client is read before DeleteTab, because the tab may not outlive that call.
    CWnd* client = tab->m_pClient;
    m_pTabCtrl->DeleteTab(nIndex);
    if (client != m_pActiveWnd)
        return;
    // Cleared before the next activation, so that the removed client is not taken for the previous
    // one there. After the last tab it stays null and RecalcLayout places the strip alone.
    m_pActiveWnd = nullptr;
    if (client && client->m_hWnd)
        client->ShowWindow(SW_HIDE);
    // The strip decides which tab follows the deleted one; this window just takes over its choice.
    int next = m_pTabCtrl->GetActiveTab();
    if (SECTab* now = GetTabPtr(next))
        ActivateTab(now->m_pClient, next);
    else
        RecalcLayout();
}

BOOL SECTabWndBase::ActivateTab(CWnd* pClient, int nIndex)
{
    // Index and client must belong together; a stale pair changes nothing and gives FALSE.
    SECTab* tab = GetTabPtr(nIndex);
    if (!tab || tab->m_pClient != pClient)
        return FALSE;
    CWnd* previous = m_pActiveWnd;
    m_pActiveWnd = pClient;
    // The strip is told only when it shows another tab, so a selection it has already made is not
    // sent back to it.
    if (m_pTabCtrl->GetActiveTab() != nIndex)
        m_pTabCtrl->ActivateTab(nIndex);
    if (previous && previous != pClient && previous->m_hWnd)
        previous->ShowWindow(SW_HIDE);
    // The layout comes before the showing, so the client appears at its final size and not at the
    // one it had when last hidden.
    RecalcLayout();
    if (pClient->m_hWnd)
        pClient->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL SECTabWndBase::ActivateTab(int nIndex)
{
    SECTab* tab = GetTabPtr(nIndex);
    return tab && ActivateTab(tab->m_pClient, nIndex);
}

void SECTabWndBase::ScrollToTab(int nIndex)
{
    if (m_pTabCtrl)
        m_pTabCtrl->ScrollToTab(nIndex);
}

void SECTabWndBase::SetTabIcon(int nIndex, HICON hIcon)
{
    if (m_pTabCtrl)
        m_pTabCtrl->SetTabIcon(nIndex, hIcon);
}

void SECTabWndBase::RenameTab(int nIndex, LPCSTR lpszLabel)
{
    if (m_pTabCtrl)
        m_pTabCtrl->RenameTab(nIndex, lpszLabel);
}

void SECTabWndBase::EnableTab(int nIndex, BOOL bEnable)
{
    if (m_pTabCtrl)
        m_pTabCtrl->EnableTab(nIndex, bEnable);
}

int SECTabWndBase::GetTabCount() const
{
    return m_pTabCtrl ? m_pTabCtrl->GetTabCount() : 0;
}

BOOL SECTabWndBase::GetActiveTab(CWnd*& pClient) const
{
    // This overload answers from the window's own record, the one below from the strip's index.
    pClient = m_pActiveWnd;
    return m_pActiveWnd != nullptr;
}

BOOL SECTabWndBase::GetActiveTab(int& nIndex) const
{
    nIndex = m_pTabCtrl ? m_pTabCtrl->GetActiveTab() : -1;
    return nIndex >= 0;
}

BOOL SECTabWndBase::GetTabInfo(int nIndex, LPCSTR& lpszLabel, BOOL& bSelected, CWnd*& pClient, HMENU& hMenu,
                               void*& pExtra) const
{
    return m_pTabCtrl && m_pTabCtrl->GetTabInfo(nIndex, lpszLabel, bSelected, pClient, hMenu, pExtra);
}

SECTab* SECTabWndBase::GetTabPtr(int nIndex) const
{
    return m_pTabCtrl ? m_pTabCtrl->GetTabPtr(nIndex) : nullptr;
}

int SECTabWndBase::FindTab(const CWnd* pClient) const
{
    // Without a strip the count is 0, the loop does not run and the result is -1.
    for (int i = 0; i < GetTabCount(); ++i)
        if (GetTabPtr(i)->m_pClient == pClient)
            return i;
    return -1;
}

BOOL SECTabWndBase::TabHit(int nIndex, CPoint point) const
{
    return m_pTabCtrl && m_pTabCtrl->TabHit(nIndex, point);
}

void SECTabWndBase::InvalidateTab(int nIndex)
{
    if (m_pTabCtrl)
        m_pTabCtrl->InvalidateTab(nIndex);
}

// The strip along its side, the active client over the rest.
void SECTabWndBase::RecalcLayout()
{
    // Also reached from WM_SIZE before the strip exists and after the window has gone.
    if (!m_hWnd || !m_pTabCtrl || !m_pTabCtrl->m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    int thickness = m_pTabCtrl->GetStripThickness();
    CRect strip = client, rest = client;
    // With a client area of 400 by 300 and a thickness of 20, tabs on top give the strip rows 0 to
    // 20 and the client 20 to 300; at the bottom the client gets 0 to 280 and the strip 280 to
    // 300.
    switch (m_dwTabStyle & TWS_TABS_ON_SIDES) {
    case TWS_TABS_ON_TOP:
        strip.bottom = rest.top = client.top + thickness;
        break;
    case TWS_TABS_ON_LEFT:
        strip.right = rest.left = client.left + thickness;
        break;
    case TWS_TABS_ON_RIGHT:
        strip.left = rest.right = client.right - thickness;
        break;
    default:
        strip.top = rest.bottom = client.bottom - thickness;
        break;
    }
    m_pTabCtrl->MoveWindow(&strip);
    if (m_pActiveWnd && m_pActiveWnd->m_hWnd)
        m_pActiveWnd->MoveWindow(&rest);
}

void SECTabWndBase::SetTabStyle(DWORD dwStyle)
{
    m_dwTabStyle = dwStyle;
    if (!(m_dwTabStyle & TWS_TABS_ON_SIDES))
        m_dwTabStyle |= TWS_TABS_ON_BOTTOM;
    // The strip takes the style first, because RecalcLayout then asks it for its thickness.
    if (m_pTabCtrl)
        m_pTabCtrl->SetTabStyle(m_dwTabStyle);
    RecalcLayout();
}

void SECTabWndBase::SetFontActiveTab(CFont* pFont, BOOL bRedraw)
{
    // The layout follows because another font can change the strip's thickness.
    if (m_pTabCtrl)
        m_pTabCtrl->SetFontActiveTab(pFont, bRedraw);
    RecalcLayout();
}

void SECTabWndBase::SetFontInactiveTab(CFont* pFont, BOOL bRedraw)
{
    if (m_pTabCtrl)
        m_pTabCtrl->SetFontInactiveTab(pFont, bRedraw);
    RecalcLayout();
}

CFont* SECTabWndBase::GetFontActiveTab() const
{
    return m_pTabCtrl ? m_pTabCtrl->GetFontActiveTab() : nullptr;
}

CFont* SECTabWndBase::GetFontInactiveTab() const
{
    return m_pTabCtrl ? m_pTabCtrl->GetFontInactiveTab() : nullptr;
}

void SECTabWndBase::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

LRESULT SECTabWndBase::OnTabSelect(WPARAM wParam, LPARAM)
{
    // The message carries the tab's index; one that names no tab is ignored.
    int index = static_cast<int>(wParam);
    if (SECTab* tab = GetTabPtr(index))
        ActivateTab(tab->m_pClient, index);
    return 0;
}

BOOL SECTabWndBase::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    // TRUE tells Windows that the background is done. The fill shows where no child covers it, for
    // instance after the last tab is removed.
    return TRUE;
}

SECTabWnd::SECTabWnd()
{
    m_dwTabStyle = TWS_TABS_ON_BOTTOM;
}

BOOL SECTabWnd::CreateTabCtrl(DWORD dwStyle, UINT nID)
{
    // This kind has its tabs at the bottom only. The member is changed along with the argument,
    // since RecalcLayout goes by the member: a request for the left side would otherwise leave
    // strip and layout at odds.
    m_dwTabStyle = (m_dwTabStyle & ~TWS_TABS_ON_SIDES) | TWS_TABS_ON_BOTTOM;
    dwStyle = (dwStyle & ~TWS_TABS_ON_SIDES) | TWS_TABS_ON_BOTTOM;
    m_pTabCtrl = new SECTabControl;
    return m_pTabCtrl->Create((dwStyle & 0xFFFF) | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID);
}

void SECTabWnd::SetTabStyle(DWORD dwStyle)
{
    // The same rule for later changes: the side bits asked for are replaced by the bottom.
    SECTabWndBase::SetTabStyle((dwStyle & ~TWS_TABS_ON_SIDES) | TWS_TABS_ON_BOTTOM);
}

BOOL SEC3DTabWnd::CreateTabCtrl(DWORD dwStyle, UINT nID)
{
    // Here the side chosen in Create is kept, so all four sides are possible.
    m_pTabCtrl = new SEC3DTabControl;
    return m_pTabCtrl->Create((dwStyle & 0xFFFF) | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID);
}
