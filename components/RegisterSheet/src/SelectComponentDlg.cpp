/*
 * Lets the user pick one component name from the project's list. OnInitDialog fills the list and
 * disables OK; each selection change stores the chosen name and sets OK to match.
 */
#include "SelectComponentDlg.h"

#include "ProjectChips.h"
#include "RegisterSheetResources.h"

#include <string>
#include <vector>

namespace RegisterDocument {

BEGIN_MESSAGE_MAP(SelectComponentDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_SELECT_COMPONENT_LIST, OnSelectionChanged)
END_MESSAGE_MAP()

SelectComponentDlg::SelectComponentDlg(const IKV_ProjectPtr& project, bool includePC, CWnd* parent)
    : CDialog(IDD_SELECT_COMPONENT, parent), m_project(project), m_includePC(includePC)
{
}

void SelectComponentDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_SELECT_COMPONENT_LIST, m_list);
    DDX_Control(exchange, IDOK, m_ok);
}

BOOL SelectComponentDlg::OnInitDialog()
{
    // Binds m_list and m_ok through DoDataExchange, so it must run before either is used.
    CDialog::OnInitDialog();
    listComponentNames();
    m_ok.EnableWindow(FALSE);
    return TRUE;
}

// A failure stops the listing; the names listed so far stay.
void SelectComponentDlg::listComponentNames()
{
    std::vector<std::string> names;
    appendComponentNames(m_project, names);
    // The filter works on names alone, so several components named "PC" would all be left out.
    for (const std::string& name : names)
        if (m_includePC || name != "PC")
            m_list.AddString(name.c_str());
}

void SelectComponentDlg::OnSelectionChanged()
{
    const int selected = m_list.GetCurSel();
    // Copied now because the list's window no longer exists when the caller asks for the name
    // after closing.
    if (selected != LB_ERR)
        m_list.GetText(selected, m_chosenName);
    m_ok.EnableWindow(selected != LB_ERR);
}

void SelectComponentDlg::OnCancel()
{
    // A selection has already stored its name, so cancelling must clear it or the caller would see
    // a choice.
    m_chosenName.Empty();
    CDialog::OnCancel();
}

} // namespace RegisterDocument
