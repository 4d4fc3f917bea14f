/*
 * Gives scripts their entry to the wizard: it hands out new page dialog objects and shows, hides
 * and titles the one shared window. FinalConstruct fetches that window before a script can call
 * anything, and the other methods rely on the pointer it stores. The page objects are independent
 * of this one and reach the same window by themselves.
 */
#include "MainPaneImp.h"

#include "AnsiText.h"
#include "ChoiceDlgs.h"
#include "FileSelectDlgImp.h"
#include "NewObject.h"
#include "ProgressDlgImp.h"
#include "StaticDlgImp.h"
#include "UIModule.h"

HRESULT CMainPane::FinalConstruct()
{
    return guardedCall([&] {
        m_pFrame = CMainFrame::GetSharedFrame();
        return S_OK;
    });
}

STDMETHODIMP CMainPane::get_NewStaticDlg(IStaticDlg** pVal)
{
    // newObject clears *pVal first and on success leaves one reference in it, which the caller
    // must release.
    return guardedCall([&] { return newObject<CStaticDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewComboDlg(IComboDlg** pVal)
{
    return guardedCall([&] { return newObject<CComboDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewFileSelectDlg(IFileSelectDlg** pVal)
{
    return guardedCall([&] { return newObject<CFileSelectDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewListDlg(IListDlg** pVal)
{
    return guardedCall([&] { return newObject<CListDlg>(pVal); });
}

STDMETHODIMP CMainPane::get_NewProgressDlg(IProgressDlg** pVal)
{
    return guardedCall([&] { return newObject<CProgressDlg>(pVal); });
}

STDMETHODIMP CMainPane::Show()
{
    return guardedCall([&] {
        m_pFrame->ShowWindow(SW_SHOW);
        return S_OK;
    });
}

STDMETHODIMP CMainPane::Hide()
{
    return guardedCall([&] {
        m_pFrame->ShowWindow(SW_HIDE);
        return S_OK;
    });
}

STDMETHODIMP CMainPane::get_DlgCaption(BSTR* pVal)
{
    return guardedCall([&] {
        CString caption;
        // Read from the window itself, so it also returns a title that a page dialog has set since
        // the last put here.
        m_pFrame->GetWindowText(caption);
        return toBstr(caption, pVal);
    });
}

STDMETHODIMP CMainPane::put_DlgCaption(BSTR newVal)
{
    return guardedCall([&] {
        m_pFrame->SetWindowText(fromBstr(newVal));
        return S_OK;
    });
}
