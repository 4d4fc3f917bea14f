/*
 * Makes and runs the toolbar that offers one group's buttons for dragging onto a frame's toolbars.
 * CreateToolBar builds it from the group's ids, with images and default styles from the toolbar
 * manager; SizeToolBar then fits it to a rectangle. DropButton passes a dragged button's command
 * id to the toolbar under the drop.
 */
#include <stingray/BtnGroup.h>
#include <stingray/ToolBarManager.h>

IMPLEMENT_DYNCREATE(SECCustomizeToolBar, SECCustomToolBar)

int SECCustomizeToolBar::GetStdBtnHeight() const { return SECCustomToolBar::GetStdBtnHeight() + extraBtnHeight; }

BOOL SECCustomizeToolBar::DropButton(CRect& dropRect, SECStdBtn* pDragBtn, BOOL bAdd)
{
    SECCustomToolBar* target = m_pManager ? m_pManager->ToolBarUnderRect(dropRect) : nullptr;
    // Without bAdd, outside another toolbar or with a separator, the drop changes nothing.
    if (!target || target == this || !bAdd || !pDragBtn || pDragBtn->IsSeparator())
        return FALSE;
    return target->AddButton(target->DropIndex(dropRect), pDragBtn->m_nID, FALSE);
}

SECBtnGroup::SECBtnGroup(LPCSTR lpszTitle, const std::vector<UINT>& ids)
    : m_strTitle(lpszTitle), m_ids(ids), m_pToolBar(nullptr)
{
}

SECBtnGroup::~SECBtnGroup()
{
    // The window goes while the object is still whole, so overrides and handlers run during the
    // teardown.
    if (m_pToolBar && m_pToolBar->m_hWnd)
        m_pToolBar->DestroyWindow();
    delete m_pToolBar;
}

SECCustomToolBar* SECBtnGroup::NewToolBar() { return new SECCustomizeToolBar; }

DWORD SECBtnGroup::GetToolBarStyle(const SECToolBarManager& manager) const
{
    return WS_CHILD | WS_VISIBLE | CBRS_TOP | (manager.m_dwDefaultStyle & (CBRS_TOOLTIPS | CBRS_FLYBY));
}

DWORD SECBtnGroup::GetToolBarExStyle(const SECToolBarManager& manager) const
{
    return manager.m_dwDefaultExStyle & CBRS_EX_COOLBORDERS;
}

BOOL SECBtnGroup::CreateToolBar(CWnd* pParentWnd, UINT nID, SECToolBarManager* pManager)
{
    if (m_pToolBar || !pManager)
        return FALSE;
    m_pToolBar = NewToolBar();
    const DWORD style = GetToolBarStyle(*pManager);
    const DWORD exStyle = GetToolBarExStyle(*pManager);
    // The manager is given after creation, so the group's toolbar stays off its list.
    m_pToolBar->SetBmpMgr(pManager->GetBmpMgr());
    if (!m_pToolBar->CreateEx(exStyle, pParentWnd, style, nID, m_strTitle))
    {
        // The pointer is cleared as well: left set, it would make the check at the top refuse a
        // later attempt.
        delete m_pToolBar;
        m_pToolBar = nullptr;
        return FALSE;
    }
    m_pToolBar->SetManager(pManager);
    m_pToolBar->SetOwner(pManager->GetFrameWnd());
    return m_pToolBar->SetButtons(m_ids.data(), static_cast<int>(m_ids.size()));
}

void SECBtnGroup::SizeToolBar(const CRect& rect)
{
    if (!m_pToolBar || !m_pToolBar->m_hWnd)
        return;
    for (int i = 0; i < m_pToolBar->GetBtnCount(); ++i)
    {
        SECStdBtn* btn = m_pToolBar->GetBtn(i);
        // Widths only shrink: a 200 wide button in a 150 wide rectangle becomes 150 and stays so
        // if a larger rectangle follows. LayoutButtons comes last to place the buttons with their
        // new widths.
        if (btn->m_cx > rect.Width())
            btn->m_cx = rect.Width();
    }
    // Above the page's frame around it.
    ::SetWindowPos(m_pToolBar->m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
    m_pToolBar->LayoutButtons();
}

void SECBtnGroup::EnableConfigMode(BOOL bEnable)
{
    if (m_pToolBar)
        m_pToolBar->EnableConfigMode(bEnable);
}
