/*
 * Puts the object's text on the frame's static page, leaving the page alone when it is already
 * current.
 */
#include "StaticDlgImp.h"

#include "resource.h"

int CStaticDlg::staticTextId() const { return IDC_STATIC_TEXT; }

void CStaticDlg::build()
{
    if (isPageCurrent())
        return;
    beginBuild();
    if (!m_pFrame->ShowPage(IDD_STATIC_PAGE))
    {
        m_pFrame->SetRedraw(TRUE);
        return;
    }
    takePageId();
    pageItem(IDC_STATIC_TEXT)->SetWindowText(m_strStaticText);
    endBuild();
}
