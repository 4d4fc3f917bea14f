/*
 * Runs the property page on which the user picks a group of buttons and drags them from a live
 * toolbar. The groups must be added before the dialog opens, since OnInitDialog makes a hidden
 * toolbar and a list entry for each. A choice in the list goes to SelectGroup, which shows that
 * group's bar alone. The manager reports the current button through WindowProc to OnBarNotify,
 * which fills in the description.
 */
#include <stingray/ToolBarSheet.h>

IMPLEMENT_DYNAMIC(SECToolBarCmdPage, CPropertyPage)

BEGIN_MESSAGE_MAP(SECToolBarCmdPage, CPropertyPage)
    ON_LBN_SELCHANGE(IDC_SEC_TOOLBAR_LIST, OnCategoryChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Group toolbars get child ids from here, one per group.
constexpr UINT firstGroupBarID = 0xE700;

} // namespace

SECToolBarCmdPage::SECToolBarCmdPage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption), m_pManager(nullptr), m_nCurGroup(-1), m_bInitialized(FALSE)
{
}

SECToolBarCmdPage::~SECToolBarCmdPage() = default;

void SECToolBarCmdPage::AddBtnGroup(SECBtnGroup* pGroup)
{
    // Null is ignored. A group added after OnInitDialog gets neither toolbar nor list entry.
    if (pGroup)
        m_groups.emplace_back(pGroup);
}

void SECToolBarCmdPage::DefineBtnGroup(LPCSTR lpszTitle, int nBtnCount, const UINT* lpBtnIDs)
{
    // A null array or a count of 0 or less makes an empty group.
    std::vector<UINT> ids;
    if (lpBtnIDs && nBtnCount > 0)
        ids.assign(lpBtnIDs, lpBtnIDs + nBtnCount);
    AddBtnGroup(new SECBtnGroup(lpszTitle, ids));
}

CRect SECToolBarCmdPage::groupRect() const
{
    CRect rect(0, 0, 0, 0);
    if (CWnd* frame = GetDlgItem(IDC_SEC_BTN_GROUP))
    {
        // From screen to page coordinates, then in from the frame: 200 by 100 leaves 184 by 76.
        // Without the frame control the rectangle stays empty.
        frame->GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.DeflateRect(8, 16, 8, 8);
    }
    return rect;
}

BOOL SECToolBarCmdPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    auto* categories = static_cast<CListBox*>(GetDlgItem(IDC_SEC_TOOLBAR_LIST));
    const CRect rect = groupRect();
    for (size_t i = 0; i < m_groups.size(); ++i)
    {
        SECBtnGroup& group = *m_groups[i];
        // The group at index 2 gets id 0xE702. Without a manager no toolbars are made, but the
        // titles are still listed.
        if (m_pManager && group.CreateToolBar(this, firstGroupBarID + static_cast<UINT>(i), m_pManager))
        {
            group.SizeToolBar(rect);
            // In config mode a press on a button drags it rather than sending its command.
            group.EnableConfigMode(TRUE);
            group.GetToolBar()->ShowWindow(SW_HIDE);
        }
        // Added even if the toolbar failed: SelectGroup uses one number for both row and group, so
        // the list must hold every title in the groups' order.
        if (categories)
            categories->AddString(group.GetTitle());
    }
    // The manager stores the window handle, so this has to wait until the page has a window.
    if (m_pManager)
        m_pManager->AddNotify(this);
    m_bInitialized = TRUE;
    SelectGroup(m_groups.empty() ? -1 : 0);
    return TRUE;
}

void SECToolBarCmdPage::OnDestroy()
{
    // Notifications are refused from here on. The page must sign off while its handle still
    // exists, since the manager looks it up by that.
    m_bInitialized = FALSE;
    if (m_pManager)
        m_pManager->RemoveNotify(this);
    CPropertyPage::OnDestroy();
}

void SECToolBarCmdPage::SelectGroup(int nIndex)
{
    // -1 is allowed: it hides every bar and clears the list's selection.
    if (nIndex < -1 || nIndex >= GetBtnGroupCount())
        return;
    m_nCurGroup = nIndex;
    for (int i = 0; i < GetBtnGroupCount(); ++i)
        if (SECCustomToolBar* bar = GetBtnGroup(i)->GetToolBar(); bar && bar->m_hWnd)
            bar->ShowWindow(i == nIndex ? SW_SHOW : SW_HIDE);
    // Setting the selection from code sends no LBN_SELCHANGE, so this does not call itself again.
    if (auto* categories = static_cast<CListBox*>(GetDlgItem(IDC_SEC_TOOLBAR_LIST)))
        categories->SetCurSel(nIndex);
    SetDlgItemText(IDC_SEC_DESCRIPTION, "");
}

void SECToolBarCmdPage::OnCategoryChange()
{
    if (auto* categories = static_cast<CListBox*>(GetDlgItem(IDC_SEC_TOOLBAR_LIST)))
        SelectGroup(categories->GetCurSel());
}

LRESULT SECToolBarCmdPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message number is registered at run time, so it is compared here and not given as a
    // constant.
    if (message == SECToolBarManager::BarNotifyMessage())
    {
        OnBarNotify(static_cast<UINT>(wParam), reinterpret_cast<SECCustomToolBar*>(lParam));
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

void SECToolBarCmdPage::OnBarNotify(UINT nCode, SECCustomToolBar* pToolBar)
{
    if (!m_bInitialized || nCode != SECToolBarManager::notifyCurBtn || !pToolBar)
        return;
    // The manager reports for all its toolbars; those outside this page's groups must not change
    // the description.
    bool ours = false;
    for (const auto& group : m_groups)
        ours |= group->GetToolBar() == pToolBar;
    if (!ours)
        return;
    const int current = pToolBar->GetCurBtn();
    CString text;
    if (current < 0 || !GetBtnDescription(pToolBar->GetItemID(current), text))
        text.Empty();
    SetDlgItemText(IDC_SEC_DESCRIPTION, text);
}

BOOL SECToolBarCmdPage::GetBtnDescription(UINT nID, CString& strText) const
{
    CString full;
    if (nID == 0 || !full.LoadString(nID))
        return FALSE;
    // Only the part before the line break is used: "Open a file\nOpen" gives "Open a file". A text
    // that starts with the break counts as none.
    int newline = full.Find('\n');
    strText = newline < 0 ? full : full.Left(newline);
    return !strText.IsEmpty();
}
