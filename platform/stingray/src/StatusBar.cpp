/*
 * Keeps a record of each status bar pane beside the common control and sends the control only what
 * has changed. Setters write to the record and mark it with SBPF_UPDATE; showPane sends one pane's
 * text and style and clears the mark. In idle time OnUpdateCmdUI lets the command handlers change
 * the records through SECStatusCmdUI, then UpdateAllPanes shows the marked ones. The records and
 * m_nCount are set together by SetIndicators or AllocElements, which have to run before a pane can
 * be used.
 */
#include <stingray/StatusBar.h>

#include <commctrl.h>

IMPLEMENT_DYNAMIC(SECStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(SECStatusBar, CStatusBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The pane styles the control takes with a text (they equal its SBT_* bits).
constexpr UINT controlStyles = SBPS_NOBORDERS | SBPS_POPOUT | SBPS_OWNERDRAW;

// A pane asked for its state by the update handlers: enabling and text go to the bar's record.
class SECStatusCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        // Tells CCmdUI::DoUpdate that a handler has decided the state.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<SECStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        bar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
    }
    void SetCheck(int nCheck) override
    {
        auto* bar = static_cast<SECStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        // A checked pane is shown raised, an unchecked one with its normal border.
        bar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetText(LPCSTR lpszText) override
    {
        // FALSE only marks the pane; OnUpdateCmdUI shows all marked panes once the handlers have
        // been asked.
        static_cast<SECStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText, FALSE);
    }
};

} // namespace

SECStatusBar::SECStatusBar() : m_nCount(0) {}

// Null for an index out of range, which the other methods rely on as their range check. The
// pointer is good only until the records are rebuilt.
SECStatusPane* SECStatusBar::GetPanePtr(int nIndex)
{
    return nIndex >= 0 && nIndex < m_nCount ? &m_paneRecords[static_cast<size_t>(nIndex)] : nullptr;
}

const SECStatusPane* SECStatusBar::GetPanePtr(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nCount ? &m_paneRecords[static_cast<size_t>(nIndex)] : nullptr;
}

BOOL SECStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    CStatusBar::SetIndicators(lpIDArray, nIDCount);
    m_paneRecords.clear();
    for (int i = 0; i < nIDCount; ++i)
    {
        UINT id;
        UINT style;
        int width;
        // The base class has set up the panes from the ids by now, so its values and texts become
        // the first contents of the records.
        CStatusBar::GetPaneInfo(i, id, style, width);
        m_paneRecords.push_back(SECStatusPane{id, style, width, 0, CStatusBar::GetPaneText(i)});
    }
    m_nCount = nIDCount;
    return TRUE;
}

// The element size must be that of SECStatusPane, since the records are always of that type.
// Existing records are replaced by empty ones with id 0, which OnUpdateCmdUI skips.
BOOL SECStatusBar::AllocElements(int nElements, int cbElement)
{
    if (nElements < 0 || cbElement != static_cast<int>(sizeof(SECStatusPane)))
        return FALSE;
    // The control gets as many parts; the records say what they show.
    const std::vector<UINT> blank(static_cast<size_t>(nElements), 0u);
    CStatusBar::SetIndicators(blank.data(), nElements);
    m_paneRecords.assign(static_cast<size_t>(nElements), SECStatusPane{0, 0, 0, 0, CString()});
    m_nCount = nElements;
    return TRUE;
}

void SECStatusBar::OnSize(UINT, int, int)
{
    // The message goes straight to the window procedure, not to the base class handler; then the
    // parts are laid out for the new size.
    Default();
    UpdateAllPanes(TRUE, FALSE);
}

BOOL SECStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    SECStatusPane* pane = GetPanePtr(nIndex);
    if (!pane)
        return FALSE;
    CString text = lpszNewText ? lpszNewText : "";
    // An equal text does not mark the pane, so handlers may set the same text at each idle update
    // without a redraw.
    if (pane->strText != text)
    {
        pane->strText = text;
        pane->nFlags |= SBPF_UPDATE;
    }
    // A mark left by an earlier call counts too: a text set with FALSE is shown by a later call
    // with TRUE, even if the text is the same.
    if (bUpdate && (pane->nFlags & SBPF_UPDATE))
    {
        showPane(nIndex);
        ::UpdateWindow(m_hWnd);
    }
    return TRUE;
}

CString SECStatusBar::GetPaneText(int nIndex) const
{
    const SECStatusPane* pane = GetPanePtr(nIndex);
    return pane ? pane->strText : CString();
}

void SECStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    SECStatusPane* pane = GetPanePtr(nIndex);
    if (!pane)
        return;
    const BOOL restyled = pane->nStyle != nStyle;
    pane->nID = nID;
    pane->nStyle = nStyle;
    pane->cxText = cxWidth;
    CStatusBar::SetPaneInfo(nIndex, nID, nStyle, cxWidth);
    // Unlike SetPaneStyle, a new style is shown at once here.
    if (restyled)
        showPane(nIndex);
}

// For an index out of range the outputs are left untouched, so callers should set them beforehand.
void SECStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (const SECStatusPane* pane = GetPanePtr(nIndex))
    {
        nID = pane->nID;
        nStyle = pane->nStyle;
        cxWidth = pane->cxText;
    }
}

UINT SECStatusBar::GetPaneStyle(int nIndex) const
{
    const SECStatusPane* pane = GetPanePtr(nIndex);
    return pane ? pane->nStyle : 0;
}

void SECStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    SECStatusPane* pane = GetPanePtr(nIndex);
    if (!pane || pane->nStyle == nStyle)
        return;
    // Only the look changes: the text is shown again at the next update.
    pane->nStyle = nStyle;
    pane->nFlags |= SBPF_UPDATE;
}

void SECStatusBar::showPane(int nIndex)
{
    SECStatusPane* pane = GetPanePtr(nIndex);
    // Without a window the mark stays set, so the pane is still sent later.
    if (!pane || !m_hWnd)
        return;
    // SB_SETTEXT takes the part index in the low byte and the drawing bits above it: pane 2 with
    // SBPS_POPOUT (0x0200) gives 0x0202. Other styles, such as SBPS_DISABLED, are kept out.
    WPARAM part = static_cast<WPARAM>(nIndex) | (pane->nStyle & controlStyles);
    // An owner-drawn pane carries its index + 1 for DrawItem; a disabled one shows no text.
    LPARAM content = (pane->nStyle & SBPS_OWNERDRAW) ? static_cast<LPARAM>(nIndex + 1)
                     : (pane->nStyle & SBPS_DISABLED) ? reinterpret_cast<LPARAM>("")
                                                      : reinterpret_cast<LPARAM>(static_cast<LPCSTR>(pane->strText));
    ::SendMessageA(m_hWnd, SB_SETTEXTA, part, content);
    pane->nFlags &= ~SBPF_UPDATE;
}

void SECStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (bUpdateRects)
        updateParts();
    for (int i = 0; i < m_nCount; ++i)
        if (bUpdateText || (m_paneRecords[static_cast<size_t>(i)].nFlags & SBPF_UPDATE))
            showPane(i);
}

// For an owner-drawn part itemID is the pane index, so the text comes from the record.
void SECStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const SECStatusPane* pane = GetPanePtr(static_cast<int>(lpDrawItemStruct->itemID));
    if (!pane)
        return;
    CRect rect(lpDrawItemStruct->rcItem);
    int oldMode = ::SetBkMode(lpDrawItemStruct->hDC, TRANSPARENT);
    ::DrawTextA(lpDrawItemStruct->hDC, pane->strText, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    ::SetBkMode(lpDrawItemStruct->hDC, oldMode);
}

BOOL SECStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The control sends WM_DRAWITEM to its parent, and MFC passes it back to the bar here.
    if (message != WM_DRAWITEM)
        return CStatusBar::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void SECStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    SECStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_nCount);
    for (int i = 0; i < m_nCount; ++i)
    {
        state.m_nID = m_paneRecords[static_cast<size_t>(i)].nID;
        state.m_nIndex = static_cast<UINT>(i);
        // The first pane (the prompt) and separators have no handler to ask. A pane without a
        // command handler stays enabled: disabled, it would show no text.
        if (state.m_nID != 0 && pTarget)
            state.DoUpdate(pTarget, FALSE);
    }
    UpdateAllPanes(FALSE, FALSE);
}
