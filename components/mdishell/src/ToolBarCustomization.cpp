/*
 * Runs the customisation sheet for one frame's toolbars. The manager builds the sheet with a
 * toolbars page and a commands page, both working on that manager, and hands the second page its
 * button groups. The pages adapt the kit's behaviour: which toolbars may be renamed, deleted or
 * reset, and how a group's toolbar is made and styled.
 */
#include "ToolBarCustomization.h"

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Mdx {

// The sheet ------------------------------------------------------------------------------------

ToolBarManager::CustomPropertySheet::CustomPropertySheet() : SECToolBarSheet(static_cast<UINT>(IDS_CUSTOMIZE_SHEET)) {}

BOOL ToolBarManager::CustomPropertySheet::OnInitDialog()
{
    const BOOL result = SECToolBarSheet::OnInitDialog();
    SetDlgItemText(IDCANCEL, "Close");
    return result;
}

void ToolBarManager::runCustomization()
{
    // Declared first and so destroyed last: the component's resources stay selected while the
    // sheet and pages are built and the dialog runs. The groups come from registerCommandImages,
    // which must have run before for the commands page to get any.
    Zfw::Mfc::ResSwitcher ownResources;
    CustomPropertySheet sheet;
    ToolBarsPage toolBars(*this);
    ToolBarCmdPage commands(*this);
    for (const auto& [name, ids] : buttonGroups)
        commands.AddBtnGroup(new ToolBarCmdPage::CustomBtnGroup(name, ids));
    sheet.AddPage(&toolBars);
    sheet.AddPage(&commands);
    sheet.DoModal();
}

// The toolbars page ----------------------------------------------------------------------------

ToolBarsPage::ToolBarsPage(ToolBarManager& manager) : SECToolBarsPage(IDD_TOOLBARS_PAGE), manager(manager)
{
    SetManager(&manager);
}

BOOL ToolBarsPage::IsUserToolBar(const SECCustomToolBar* toolBar) const
{
    // The window is checked first because the id is read from it. Id 59423 is still the
    // catalogue's, 59424 is user-made, and 59647 is the menu bar and is refused.
    return toolBar && toolBar->m_hWnd && isUserMade(static_cast<UINT>(toolBar->GetDlgCtrlID()));
}

void ToolBarsPage::RefreshSelection()
{
    CEdit* name = static_cast<CEdit*>(GetDlgItem(IDC_SEC_NAME));
    if (!name)
        return;
    SECToolBarsPage::RefreshSelection();
    // Set after the base class has run, so these states win. With nothing selected user is false:
    // the name and Delete are disabled and Reset is enabled, which is why OnResetToolBar checks
    // the selection itself.
    const BOOL user = IsUserToolBar(GetSelectedToolBar());
    name->EnableWindow(user);
    GetDlgItem(IDC_SEC_DELETE)->EnableWindow(user);
    GetDlgItem(IDC_SEC_RESET)->EnableWindow(!user);
    name->SetModify(FALSE);
}

void ToolBarsPage::OnResetToolBar()
{
    SECCustomToolBar* toolBar = GetSelectedToolBar();
    // The upper limit keeps out user toolbars and the menu bar, which have no catalogue entry to
    // go back to.
    if (toolBar && toolBar->m_hWnd && static_cast<UINT>(toolBar->GetDlgCtrlID()) <= kLastCatalogueId)
        manager.resetToolBarById(static_cast<UINT>(toolBar->GetDlgCtrlID()));
}

void ToolBarsPage::OnCheckChanged()
{
    OnCheckChange();
    if (auto* frame = dynamic_cast<ToolBarManager::FrameInterface*>(manager.getFrame()))
        frame->scheduleArrange();
}

BEGIN_MESSAGE_MAP(ToolBarsPage, SECToolBarsPage)
    ON_BN_CLICKED(IDC_SEC_RESET, OnResetToolBar)
    ON_CONTROL(CLBN_CHKCHANGE, IDC_SEC_TOOLBAR_LIST, OnCheckChanged)
END_MESSAGE_MAP()

// The commands page ----------------------------------------------------------------------------

ToolBarCmdPage::ToolBarCmdPage(ToolBarManager& manager)
    : SECToolBarCmdPage(IDD_SEC_TOOLBAR_CMD_PAGE, IDS_COMMAND_PAGE), manager(manager)
{
    SetManager(&manager);
}

BOOL ToolBarCmdPage::GetBtnDescription(UINT id, CString& text) const
{
    text = manager.getStatusText(id).c_str();
    return !text.IsEmpty();
}

ToolBarCmdPage::CustomBtnGroup::CustomBtnGroup(const ztk::string& name, const std::vector<UINT>& ids)
    : SECBtnGroup(name.c_str(), ids)
{
}

BOOL ToolBarCmdPage::CustomBtnGroup::CreateToolBar(CWnd* parent, UINT id, SECToolBarManager* manager)
{
    const BOOL made = SECBtnGroup::CreateToolBar(parent, id, manager);
    // The toolbar leaves the manager's list when it is deleted.
    if (m_pToolBar && m_pToolBar->m_hWnd)
        manager->AddToolBar(m_pToolBar);
    return made;
}

SECCustomToolBar* ToolBarCmdPage::CustomBtnGroup::NewToolBar()
{
    return new CustomizeToolBar;
}

DWORD ToolBarCmdPage::CustomBtnGroup::GetToolBarStyle(const SECToolBarManager& manager) const
{
    // From the manager's defaults just the fly-by and tooltip bits are taken over; the rest is
    // fixed.
    return kStyle | (manager.m_dwDefaultStyle & (CBRS_FLYBY | CBRS_TOOLTIPS));
}

DWORD ToolBarCmdPage::CustomBtnGroup::GetToolBarExStyle(const SECToolBarManager& manager) const
{
    return (manager.m_dwDefaultExStyle & CBRS_EX_COOLBORDERS) ? kCoolLookExStyle : 0;
}

} // namespace Mdx
