#include "SelectComponentDlg.h"

#include "RegisterSheetResources.h"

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
    CDialog::OnInitDialog();
    listComponentNames();
    m_ok.EnableWindow(FALSE);
    return TRUE;
}

// A failure stops the listing; the names listed so far stay.
void SelectComponentDlg::listComponentNames()
{
    if (!m_project)
        return;
    SAFEARRAY* empty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    SAFEARRAY* found = nullptr;
    const HRESULT result = m_project->FindElectronicComponents(empty, &found);
    SafeArrayDestroy(empty);
    if (FAILED(result) || !found)
        return;
    long lower = 0;
    long upper = -1;
    SafeArrayGetLBound(found, 1, &lower);
    SafeArrayGetUBound(found, 1, &upper);
    for (long index = lower; index <= upper; ++index) {
        _variant_t element;
        if (FAILED(SafeArrayGetElement(found, &index, &element)))
            break;
        const IKV_PropertiesPtr properties(element.vt == VT_DISPATCH || element.vt == VT_UNKNOWN ? element.punkVal : nullptr);
        BSTR name = nullptr;
        if (!properties || FAILED(properties->GetProperty(_bstr_t(L"Name"), &name)))
            break;
        const _bstr_t held(name, false);
        const CString text(held.length() ? static_cast<const char*>(held) : "");
        if (m_includePC || text != "PC")
            m_list.AddString(text);
    }
    SafeArrayDestroy(found);
}

void SelectComponentDlg::OnSelectionChanged()
{
    const int selected = m_list.GetCurSel();
    if (selected != LB_ERR)
        m_list.GetText(selected, m_chosenName);
    m_ok.EnableWindow(selected != LB_ERR);
}

void SelectComponentDlg::OnCancel()
{
    m_chosenName.Empty();
    CDialog::OnCancel();
}

} // namespace RegisterDocument
