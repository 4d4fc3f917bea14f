/*
 * Builds the whole listing once, while the dialog opens; later changes in the server do not
 * appear.
 */
#include "InfoDlg.h"

#include "InfoText.h"

namespace CKavrel {

LRESULT InfoDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    SetDlgItemText(IDC_INFO_TEXT, info::infoText(m_objectModel).c_str());
    return TRUE;
}

LRESULT InfoDlg::OnOK(WORD, WORD, HWND, BOOL&)
{
    EndDialog(IDOK);
    return 0;
}

} // namespace CKavrel
