/*
 * Runs the system's property sheet with one object for the sheet and one for each page. AddPage
 * collects page pointers without owning them; DoModal copies their structures, creates a modeless
 * sheet and runs a modal loop of its own, which ContinueModal ends once the sheet has no current
 * page. AfxPageDlgProc attaches a page object to its window, and from then on OnNotify turns the
 * sheet's notifications into virtual calls that can refuse a page change or an apply. The page
 * objects must outlive the sheet's window.
 */
#include "ModalOwner.h"
#include "ThreadState.h"
#include "WndMap.h"

#include <afx/PropertySheet.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// Pages ----------------------------------------------------------------------------------------

INT_PTR CALLBACK AfxPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Other messages are left to the dialog's default handling. Once the window is subclassed, the
    // page object sees them before this procedure does.
    if (message != WM_INITDIALOG)
        return FALSE;
    // The sheet hands the page's copy of its PROPSHEETPAGE; lParam there is the page object.
    auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    if (!page->m_hWnd && !page->SubclassWindow(hWnd))
        return TRUE;
    try
    {
        return page->OnInitDialog();
    }
    catch (...)
    {
        // An exception must not unwind through the system's dialog code that called this
        // procedure, so it is kept and not passed on here.
        mfc_internal::keepPendingException();
        return FALSE;
    }
}

CPropertyPage::CPropertyPage() : m_psp{}, m_bFirstSetActive(TRUE) {}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage()
{
    Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CPropertyPage()
{
    Construct(lpszTemplateName, nIDCaption);
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    Construct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
    m_nIDHelp = nIDTemplate;
}

void CPropertyPage::Construct(LPCSTR lpszTemplateName, UINT nIDCaption)
{
    m_lpszTemplateName = lpszTemplateName;
    // Starting from an empty structure drops the title flag and pointer of an earlier Construct
    // call.
    m_psp = PROPSHEETPAGEA{};
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = lpszTemplateName;
    // With a caption of 0 or a missing string PSP_USETITLE stays off, and the tab shows the title
    // from the dialog template. pszTitle points into m_strCaption, so whoever changes that string
    // must set the pointer again.
    if (nIDCaption && m_strCaption.LoadString(nIDCaption))
    {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive()
{
    // The first activation follows OnInitDialog, where CDialog already loads the controls. Later
    // ones load them again, so that values changed meanwhile by another page appear.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// UpdateData copies the controls into the members and validates them; FALSE keeps the user on this
// page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    // The sheet sends PSN_KILLACTIVE to the active page before PSN_APPLY, so by default its data
    // is already in the members when OnOK runs.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only notifications from the sheet are handled here; those of the page's own controls take
    // the normal dialog route.
    if (header->hwndFrom != ::GetParent(m_hWnd))
        return CDialog::OnNotify(wParam, lParam, pResult);
    LRESULT result = 0;
    switch (header->code)
    {
    // The codes want different answers: -1 refuses an activation, while for PSN_KILLACTIVE and
    // PSN_QUERYCANCEL any nonzero value blocks. OnKillActive returning FALSE therefore becomes 1,
    // and the page stays.
    case PSN_SETACTIVE: result = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: result = !OnKillActive(); break;
    case PSN_APPLY: result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: result = !OnQueryCancel(); break;
    default: return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // The sheet reads the answer from the window procedure's result or from DWLP_MSGRESULT.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    if (pResult)
        *pResult = result;
    return TRUE;
}

// The sheet ------------------------------------------------------------------------------------

CPropertySheet::CPropertySheet() : m_psh{}, m_pParentWnd(nullptr), m_nButtonPressed(IDCANCEL)
{
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CString caption;
    caption.LoadString(nIDCaption);
    Construct(caption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = pszCaption ? pszCaption : "";
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    // Null and a page already in the list are ignored, so each page has one index.
    if (!pPage || GetPageIndex(pPage) >= 0)
        return;
    m_pages.push_back(pPage);
    // Without a window the list is enough, since DoModal builds the structures from it. An open
    // sheet must be told at once.
    if (!m_hWnd)
        return;
    PROPSHEETPAGEA psp = pPage->m_psp;
    psp.hInstance = AfxFindResourceHandle(psp.pszTemplate, RT_DIALOG);
    psp.pfnDlgProc = AfxPageDlgProc;
    psp.lParam = reinterpret_cast<LPARAM>(pPage);
    pPage->m_bFirstSetActive = TRUE;
    if (HPROPSHEETPAGE handle = CreatePropertySheetPageA(&psp))
        ::SendMessageA(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle));
}

// A page that is not in the list gives -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    // The window is told first, while its page numbers and the list still agree.
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_REMOVEPAGE, nPage, 0);
    m_pages.erase(m_pages.begin() + nPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto found = std::find(m_pages.begin(), m_pages.end(), pPage);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    // The sheet reports a window, not a number, so it is looked up among the pages. Without a
    // match the result is -1, for which GetActivePage returns null.
    auto current = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (int i = 0; i < GetPageCount(); ++i)
        if (current && m_pages[static_cast<size_t>(i)]->m_hWnd == current)
            return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd)
    {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_SETCURSEL, nPage, 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText ? lpszText : "";
    // Only PSH_PROPTITLE is taken from nStyle; the other header flags keep their values.
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_SETTITLEA, nStyle, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strCaption)));
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd)
        return -1;
    std::vector<PROPSHEETPAGEA> pages;
    for (CPropertyPage* page : m_pages)
    {
        // The copy leaves m_psp as the caller set it. lParam carries the page object to
        // AfxPageDlgProc, and the first-activation flag is set again because every run creates new
        // controls.
        PROPSHEETPAGEA psp = page->m_psp;
        psp.hInstance = AfxFindResourceHandle(psp.pszTemplate, RT_DIALOG);
        psp.pfnDlgProc = AfxPageDlgProc;
        psp.lParam = reinterpret_cast<LPARAM>(page);
        page->m_bFirstSetActive = TRUE;
        pages.push_back(psp);
    }
    mfc_internal::ModalOwnerLock ownerLock(mfc_internal::modalOwner(m_pParentWnd));
    PROPSHEETHEADERA header = m_psh;
    header.dwSize = sizeof header;
    // PSH_MODELESS makes PropertySheetA return the window at once, so that RunModalLoop can drive
    // the messages. PSH_PROPSHEETPAGE says that ppsp points to structures, not handles. Without
    // the icon flags the icon field is not read.
    header.dwFlags = (m_psh.dwFlags | PSH_PROPSHEETPAGE | PSH_MODELESS) & ~(PSH_USEHICON | PSH_USEICONID);
    header.hwndParent = ownerLock.owner();
    header.hInstance = AfxGetResourceHandle();
    header.pszCaption = m_strCaption;
    header.nPages = static_cast<UINT>(pages.size());
    header.ppsp = pages.data();
    // A start page beyond the list falls back to the first: with 3 pages and a start of 5, page 0
    // opens.
    if (header.nStartPage >= header.nPages)
        header.nStartPage = 0;

    // A sheet that closes without a button being noted counts as cancelled.
    m_nButtonPressed = IDCANCEL;
    HWND hWnd = mfc_internal::createAttached(
        this, [&header] { return reinterpret_cast<HWND>(PropertySheetA(&header)); });
    // PropertySheetA reports failure as -1, and a valid window must also be the one attached to
    // this object; otherwise whatever was attached is destroyed.
    if (!hWnd || hWnd == reinterpret_cast<HWND>(-1) || m_hWnd != hWnd)
    {
        if (m_hWnd)
            DestroyWindow();
        return -1;
    }
    try
    {
        OnInitDialog();
        RunModalLoop(MLF_SHOWONIDLE);
    }
    catch (...)
    {
        // The window must not stay behind when the exception goes on to the caller.
        DestroyWindow();
        throw;
    }
    int result = m_nModalResult;
    // The order matters: the sheet is hidden, then the owner is let go, and only then is the
    // window destroyed, so that the activation can return to the owner.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    ownerLock.release();
    DestroyWindow();
    return result;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Which button closes the sheet; the system's sheet code ends a modeless sheet by leaving
    // it without a current page.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        m_nButtonPressed = LOWORD(wParam);
    else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        m_nButtonPressed = IDCANCEL;
    // The button is only noted and the message goes on, because a page may still refuse to close.
    // If OK is refused and Cancel follows, the later value wins and DoModal returns IDCANCEL.
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::ContinueModal()
{
    if (!CWnd::ContinueModal())
        return FALSE;
    if (m_hWnd && ::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0)
    {
        m_nModalResult = m_nButtonPressed;
        return FALSE;
    }
    // A window destroyed in some other way ends the loop too.
    return m_hWnd != nullptr;
}

void CPropertySheet::EndDialog(int nEndID)
{
    m_nButtonPressed = nEndID;
    EndModalLoop(nEndID);
}

BOOL CPropertySheet::PressButton(int nButton)
{
    // Posted, so the button acts after the current message; the result only tells that the request
    // was queued.
    return m_hWnd && ::PostMessageA(m_hWnd, PSM_PRESSBUTTON, nButton, 0);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // Only keyboard messages are offered to the sheet, for keys such as Tab and Esc. TRUE means
    // the sheet has handled the message and it must not be dispatched again.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}
