/*
 * Runs a page with a file name, a Browse button and a static text. The dialog object keeps the
 * name, the filter and the button state; build hands them to a new page and readBack fetches the
 * name again. The page's own class handles Browse and writes the chosen path only into the edit,
 * so the dialog object learns of it through readBack.
 */
#include "FileSelectDlgImp.h"

#include "resource.h"

#include <afxdlgs.h>

#include <string>

BEGIN_MESSAGE_MAP(CFileSelectClass, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

void CFileSelectClass::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    // The system's filter ends with an empty entry: one more zero after the text's own.
    std::string filter(static_cast<LPCSTR>(m_strFilter), m_strFilter.GetLength());
    // The dialog gets only a pointer, so this string must live until DoModal returns. c_str()
    // supplies one more zero after the one added here.
    filter.push_back('\0');
    if (!m_strFilter.IsEmpty())
        dialog.m_ofn.lpstrFilter = filter.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    CString path = dialog.GetPathName();
    path.Trim();
    // A cancelled dialog or a blank path leaves the name in the edit as it was.
    if (!path.IsEmpty())
        SetDlgItemText(IDC_FILENAME, path);
}

STDMETHODIMP CFileSelectDlg::get_Filename(BSTR* pVal)
{
    return guardedCall([&] { return toBstr(m_strFilename, pVal); });
}

STDMETHODIMP CFileSelectDlg::put_Filename(BSTR newVal)
{
    return guardedCall([&] {
        m_strFilename = fromBstr(newVal);
        if (isPageCurrent())
            pageItem(IDC_FILENAME)->SetWindowText(m_strFilename);
        return S_OK;
    });
}

STDMETHODIMP CFileSelectDlg::get_EnableBrowse(long* pVal)
{
    return guardedCall([&] { return answer(pVal, m_bEnableBrowse); });
}

STDMETHODIMP CFileSelectDlg::put_EnableBrowse(long newVal)
{
    return guardedCall([&] {
        // Kept as given, so the getter returns the same number; any value but 0 enables the
        // button.
        m_bEnableBrowse = newVal;
        if (isPageCurrent())
            pageItem(IDC_BROWSE)->EnableWindow(newVal != 0);
        return S_OK;
    });
}

STDMETHODIMP CFileSelectDlg::get_Filter(BSTR* pVal)
{
    return guardedCall([&] { return toBstr(m_strFilter, pVal); });
}

STDMETHODIMP CFileSelectDlg::put_Filter(BSTR newVal)
{
    return guardedCall([&] {
        // Not passed on here: the page gets its copy in build.
        m_strFilter = fromBstr(newVal);
        return S_OK;
    });
}

int CFileSelectDlg::staticTextId() const { return IDC_FILESELECT_TEXT; }

void CFileSelectDlg::build()
{
    if (isPageCurrent())
        return;
    beginBuild();
    m_pFrame->DestroyPage();
    // The old page is gone, so the pointer is cleared before anything below can fail.
    m_pPage = nullptr;
    auto* page = new CFileSelectClass;
    if (!page->Create(IDD_FILESELECT_PAGE, m_pFrame->PageArea()))
    {
        // The frame has not been given the page yet, so it is freed here, and redrawing is turned
        // on because endBuild is not reached.
        delete page;
        m_pFrame->SetRedraw(TRUE);
        return;
    }
    // Early enough after Create, since OnBrowse reads the filter only on a click.
    page->m_strFilter = m_strFilter;
    page->GetDlgItem(IDC_BROWSE)->EnableWindow(m_bEnableBrowse != 0);
    m_pFrame->SetCurrentPage(page);
    m_pPage = page;
    takePageId();
    pageItem(IDC_FILESELECT_TEXT)->SetWindowText(m_strStaticText);
    pageItem(IDC_FILENAME)->SetWindowText(m_strFilename);
    endBuild();
}

void CFileSelectDlg::readBack() { pageItem(IDC_FILENAME)->GetWindowText(m_strFilename); }
