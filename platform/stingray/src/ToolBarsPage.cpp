/*
 * Lists a manager's toolbars with a check for visibility, and lets the user show, hide, create,
 * rename, reset and delete them or switch tooltips and cool borders for the lot. A list item
 * carries its toolbar's pointer as item data, which the handlers read back through
 * GetSelectedToolBar. When the set of toolbars changes, the list is refilled and RefreshSelection
 * then fits the name field and the buttons to the selection. While the page writes to its own
 * controls m_bFilling is set, and OnCheckChange and OnNameChange ignore the notifications this
 * causes.
 */
#include <stingray/ToolBarSheet.h>

IMPLEMENT_DYNAMIC(SECToolBarsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(SECToolBarsPage, CPropertyPage)
    ON_LBN_SELCHANGE(IDC_SEC_TOOLBAR_LIST, OnSelChange)
    ON_CONTROL(CLBN_CHKCHANGE, IDC_SEC_TOOLBAR_LIST, OnCheckChange)
    ON_EN_CHANGE(IDC_SEC_NAME, OnNameChange)
    ON_BN_CLICKED(IDC_SEC_NEW, OnNew)
    ON_BN_CLICKED(IDC_SEC_RESET, OnReset)
    ON_BN_CLICKED(IDC_SEC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_SEC_RESET_ALL, OnResetAll)
    ON_BN_CLICKED(IDC_SEC_TOOLTIPS, OnToolTips)
    ON_BN_CLICKED(IDC_SEC_COOL_LOOK, OnCoolLook)
END_MESSAGE_MAP()

namespace {

// The mini frame of a floating bar, or null.
CWnd* floatingFrameOf(SECCustomToolBar* pBar)
{
    return pBar->m_pDockBar && pBar->m_pDockBar->m_bFloating ? pBar->m_pDockBar->GetParent() : nullptr;
}

} // namespace

SECToolBarsPage::SECToolBarsPage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption), m_pManager(nullptr), m_bFilling(FALSE)
{
}

BOOL SECToolBarsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Must come before the list is filled: FillToolBarList and GetSelectedToolBar give up while
    // m_list has no window.
    m_list.SubclassDlgItem(IDC_SEC_TOOLBAR_LIST, this);
    m_list.SetCheckStyle(BS_AUTOCHECKBOX);
    if (m_pManager)
    {
        CheckDlgButton(IDC_SEC_TOOLTIPS, (m_pManager->m_dwDefaultStyle & CBRS_TOOLTIPS) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_SEC_COOL_LOOK,
                       (m_pManager->m_dwDefaultExStyle & CBRS_EX_COOLBORDERS) ? BST_CHECKED : BST_UNCHECKED);
    }
    FillToolBarList();
    // The first fill has no earlier selection to restore, so the first item is taken.
    if (m_list.GetCount() > 0 && m_list.GetCurSel() < 0)
        m_list.SetCurSel(0);
    RefreshSelection();
    return TRUE;
}

void SECToolBarsPage::FillToolBarList()
{
    if (!m_list.m_hWnd)
        return;
    // Remembered as a pointer, not as an index, because ResetContent drops the selection and the
    // toolbar may come back at another position.
    SECCustomToolBar* selected = GetSelectedToolBar();
    m_bFilling = TRUE;
    m_list.ResetContent();
    for (int i = 0; m_pManager && i < m_pManager->GetToolBarCount(); ++i)
    {
        SECCustomToolBar* bar = m_pManager->GetToolBarAt(i);
        // A commands page's group toolbars are the sheet's, not the frame's.
        if (!bar->m_hWnd || bar->IsKindOf(RUNTIME_CLASS(SECCustomizeToolBar)))
            continue;
        CString title;
        bar->GetWindowText(title);
        // AddString returns where the item landed, which in a sorted list need not be the end, so
        // the pointer and the check are set through that index.
        int item = m_list.AddString(title);
        m_list.SetItemData(item, reinterpret_cast<DWORD_PTR>(bar));
        m_list.SetCheck(item, bar->IsWindowVisible() ? 1 : 0);
    }
    m_bFilling = FALSE;
    // If the remembered toolbar is null or no longer listed, nothing matches and the list stays
    // without a selection.
    selectToolBar(selected);
}

SECCustomToolBar* SECToolBarsPage::GetSelectedToolBar() const
{
    if (!m_list.m_hWnd)
        return nullptr;
    int item = m_list.GetCurSel();
    return item < 0 ? nullptr : reinterpret_cast<SECCustomToolBar*>(m_list.GetItemData(item));
}

void SECToolBarsPage::selectToolBar(const SECCustomToolBar* pToolBar)
{
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (reinterpret_cast<const SECCustomToolBar*>(m_list.GetItemData(i)) == pToolBar)
        {
            m_list.SetCurSel(i);
            return;
        }
}

BOOL SECToolBarsPage::IsUserToolBar(const SECCustomToolBar* pToolBar) const
{
    // A user toolbar is told by its control ID alone, so a toolbar whose window is gone does not
    // count as one.
    return pToolBar && pToolBar->m_hWnd && SECToolBarManager::IsUserToolBarID(pToolBar->GetDlgCtrlID());
}

void SECToolBarsPage::RefreshSelection()
{
    CEdit* name = static_cast<CEdit*>(GetDlgItem(IDC_SEC_NAME));
    if (!name)
        return;
    SECCustomToolBar* bar = GetSelectedToolBar();
    const BOOL user = IsUserToolBar(bar);
    CString title;
    if (bar)
        bar->GetWindowText(title);
    // Setting the text of an edit control sends EN_CHANGE; without the flag OnNameChange would run
    // and rewrite the list item.
    m_bFilling = TRUE;
    name->SetWindowText(title);
    m_bFilling = FALSE;
    for (int id : {IDC_SEC_NAME_LABEL, IDC_SEC_NAME})
    {
        GetDlgItem(id)->ShowWindow(user ? SW_SHOW : SW_HIDE);
        GetDlgItem(id)->EnableWindow(user);
    }
    GetDlgItem(IDC_SEC_DELETE)->EnableWindow(user);
    // With nothing selected bar is null and user is false, so Delete and Reset are both off.
    GetDlgItem(IDC_SEC_RESET)->EnableWindow(bar && !user);
    name->SetModify(FALSE);
}

void SECToolBarsPage::OnSelChange() { RefreshSelection(); }

void SECToolBarsPage::OnCheckChange()
{
    if (m_bFilling || !m_pManager || !m_pManager->GetFrameWnd())
        return;
    // The notification does not say which item changed, so the whole list is compared with the
    // windows, and just the toolbars whose visibility differs from their check are shown or
    // hidden.
    for (int i = 0; i < m_list.GetCount(); ++i)
    {
        auto* bar = reinterpret_cast<SECCustomToolBar*>(m_list.GetItemData(i));
        const BOOL show = m_list.GetCheck(i) != 0;
        if (bar && bar->m_hWnd && (bar->IsWindowVisible() != 0) != (show != 0))
            m_pManager->GetFrameWnd()->ShowControlBar(bar, show, FALSE);
    }
}

void SECToolBarsPage::OnNameChange()
{
    SECCustomToolBar* bar = GetSelectedToolBar();
    if (m_bFilling || !IsUserToolBar(bar))
        return;
    CString title;
    GetDlgItemText(IDC_SEC_NAME, title);
    bar->SetWindowText(title);
    if (CWnd* miniFrame = floatingFrameOf(bar))
        miniFrame->SetWindowText(title);
    // A list box cannot change an item's text in place, so the item is deleted and inserted again.
    // InsertString does not sort, so the index stays valid; the pointer, check and selection went
    // with the old item and are put back.
    int item = m_list.GetCurSel();
    const int check = m_list.GetCheck(item);
    m_bFilling = TRUE;
    m_list.DeleteString(item);
    m_list.InsertString(item, title);
    m_list.SetItemData(item, reinterpret_cast<DWORD_PTR>(bar));
    m_list.SetCheck(item, check);
    m_list.SetCurSel(item);
    m_bFilling = FALSE;
}

void SECToolBarsPage::OnNew()
{
    if (!m_pManager)
        return;
    CString title;
    // With three toolbars in the manager, the new one is titled "Custom 4".
    title.Format("Custom %d", m_pManager->GetToolBarCount() + 1);
    SECCustomToolBar* bar = m_pManager->CreateUserToolBar(title);
    if (!bar)
        return;
    // The refill restores the old selection, so the new toolbar is selected after it. Selecting
    // from code sends no LBN_SELCHANGE, hence the explicit RefreshSelection.
    FillToolBarList();
    selectToolBar(bar);
    RefreshSelection();
}

void SECToolBarsPage::OnReset()
{
    SECCustomToolBar* bar = GetSelectedToolBar();
    if (m_pManager && bar && !IsUserToolBar(bar))
        m_pManager->ResetToolBar(static_cast<UINT>(bar->GetDlgCtrlID()));
}

void SECToolBarsPage::OnDelete()
{
    SECCustomToolBar* bar = GetSelectedToolBar();
    if (!IsUserToolBar(bar))
        return;
    CFrameWnd* frame = m_pManager ? m_pManager->GetFrameWnd() : nullptr;
    // Without a selection GetSelectedToolBar returns null, so the refill below does not start from
    // a toolbar that is already gone.
    m_list.SetCurSel(-1);
    // The toolbar deletes itself with its window; an emptied floating frame closes itself.
    if (frame)
        frame->ShowControlBar(bar, FALSE, FALSE);
    bar->DestroyWindow();
    if (frame && frame->m_hWnd)
        frame->RecalcLayout();
    FillToolBarList();
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(0);
    RefreshSelection();
}

void SECToolBarsPage::OnResetAll()
{
    if (m_pManager)
        m_pManager->ResetAllToolBars();
}

// Sets or clears the given bits in the manager's defaults, which OnInitDialog reads for the check
// boxes, and in the existing toolbars. For example, style 0x2000 with bits 0x10 becomes 0x2010
// when on and 0x2000 again when off. A mask of 0 leaves that default unchanged and skips the call
// on the toolbars.
void SECToolBarsPage::applyToAllBars(DWORD dwStyle, DWORD dwExStyle, BOOL bOn)
{
    if (!m_pManager)
        return;
    auto apply = [bOn](DWORD current, DWORD bits) { return bOn ? (current | bits) : (current & ~bits); };
    m_pManager->m_dwDefaultStyle = apply(m_pManager->m_dwDefaultStyle, dwStyle);
    m_pManager->m_dwDefaultExStyle = apply(m_pManager->m_dwDefaultExStyle, dwExStyle);
    for (int i = 0; i < m_pManager->GetToolBarCount(); ++i)
    {
        SECCustomToolBar* bar = m_pManager->GetToolBarAt(i);
        if (dwStyle)
            bar->SetBarStyle(apply(bar->GetBarStyle(), dwStyle));
        if (dwExStyle)
            bar->SetExBarStyle(apply(bar->GetExBarStyle(), dwExStyle));
    }
}

void SECToolBarsPage::OnToolTips() { applyToAllBars(CBRS_TOOLTIPS, 0, IsDlgButtonChecked(IDC_SEC_TOOLTIPS)); }

void SECToolBarsPage::OnCoolLook() { applyToAllBars(0, CBRS_EX_COOLBORDERS, IsDlgButtonChecked(IDC_SEC_COOL_LOOK)); }
