/*
 * Copies the dialog's controls into its public texts when OK is pressed, and lets a file dialog
 * fill the file control.
 */
#include "CInputBox.h"

#include "ConsoleResources.h"

#include <afxdlgs.h>

namespace Console {

BEGIN_MESSAGE_MAP(CInputBox, CDialog)
    ON_BN_CLICKED(IDC_INPUT_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CInputBox::CInputBox(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CInputBox::create(UINT templateId, CWnd* parent)
{
    return CDialog::Create(templateId, parent);
}

CString CInputBox::fieldText(int controlId) const
{
    CString text;
    if (CWnd* control = GetDlgItem(controlId)) {
        control->GetWindowText(text);
        text.Trim();
    }
    return text;
}

void CInputBox::OnOK()
{
    // The texts are taken while the controls still exist, so the caller can read them after the
    // dialog has closed.
    m_address = fieldText(IDC_INPUT_ADDRESS);
    m_length = fieldText(IDC_INPUT_LENGTH);
    m_value = fieldText(IDC_INPUT_VALUE);
    m_file = fieldText(IDC_INPUT_FILE);
    EndDialog(IDOK);
}

void CInputBox::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    // Set directly because the constructor's filter argument expects '|' separators, while this
    // filter is separated by NULs.
    dialog.m_ofn.lpstrFilter = m_fileFilter;
    if (dialog.DoModal() != IDOK)
        return;
    if (CWnd* file = GetDlgItem(IDC_INPUT_FILE))
        file->SetWindowText(dialog.GetPathName());
}

} // namespace Console
