/*
 * Wraps the Win32 print dialog in one PRINTDLG structure that lives as long as its object, and
 * keeps the state of a print job on top of it. DoModal lends the application's printer structures
 * to the dialog and hands the choice back, GetDefaults fills the same structure without showing a
 * window, and CreatePrinterDC turns the device names held there into a device context. The print
 * info reads its page range from the dialog object it owns.
 */
#include <afxwin.h>
#include <afx/Print.h>

IMPLEMENT_DYNAMIC(CPrintDialog, CObject)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pd{}
{
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_pd.nMinPage = 1;
    // 0xFFFF is the largest value the WORD page fields can hold.
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    // The device context belongs to this object, whether the dialog returned it or CreatePrinterDC
    // made it, so it must not be used once the object is gone.
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    // The application keeps its own device structures; only ours go.
    CWinApp* app = AfxGetApp();
    if (m_pd.hDevMode && (!app || app->m_hDevMode != m_pd.hDevMode))
        GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames && (!app || app->m_hDevNames != m_pd.hDevNames))
        GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    CWinApp* app = AfxGetApp();
    // The application's handles are lent only when both fields are empty. A caller that set either
    // one keeps its own, and the application's printer then stays as it was.
    bool appPrinter = app && !m_pd.hDevMode && !m_pd.hDevNames;
    if (appPrinter)
    {
        m_pd.hDevMode = app->m_hDevMode;
        m_pd.hDevNames = app->m_hDevNames;
    }
    if (!m_pd.hwndOwner && app && app->m_pMainWnd)
        m_pd.hwndOwner = app->m_pMainWnd->GetSafeHwnd();
    BOOL chosen = PrintDlgA(&m_pd);
    if (chosen && appPrinter)
    {
        // The dialog may have replaced the structures: the choice is the application's printer.
        app->m_hDevMode = m_pd.hDevMode;
        app->m_hDevNames = m_pd.hDevNames;
    }
    return chosen ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    DWORD flags = m_pd.Flags;
    // Setup mode is switched off for this call only; the saved flags come back below, so a later
    // DoModal shows the dialog the caller asked for.
    m_pd.Flags = (flags & ~PD_PRINTSETUP) | PD_RETURNDEFAULT | PD_RETURNDC;
    m_pd.hDevMode = nullptr;  // PD_RETURNDEFAULT wants none given
    m_pd.hDevNames = nullptr;
    BOOL found = PrintDlgA(&m_pd);
    m_pd.Flags = flags;
    return found;
}

HDC CPrintDialog::CreatePrinterDC()
{
    if (!m_pd.hDevNames)
        return nullptr;
    auto* names = static_cast<DEVNAMES*>(GlobalLock(m_pd.hDevNames));
    auto* mode = m_pd.hDevMode ? static_cast<DEVMODEA*>(GlobalLock(m_pd.hDevMode)) : nullptr;
    const char* base = reinterpret_cast<const char*>(names);
    // The offsets in DEVNAMES count characters from the start of the block, which are bytes in the
    // ANSI form, so adding them to a char pointer gives the strings.
    HDC dc = ::CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
    if (mode)
        GlobalUnlock(m_pd.hDevMode);
    GlobalUnlock(m_pd.hDevNames);
    if (dc)
    {
        // The old context goes only once the new one exists, so a failed call leaves the previous
        // one in place.
        if (m_pd.hDC)
            ::DeleteDC(m_pd.hDC);
        m_pd.hDC = dc;
    }
    return dc;
}

CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)),
      m_bDirect(FALSE), m_bPreview(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1), m_nNumPreviewPages(1),
      m_lpUserData(nullptr)
{
    SetMinPage(1);
    SetMaxPage(0xFFFF);
}

CPrintInfo::~CPrintInfo() = default;

UINT CPrintInfo::GetFromPage() const
{
    // The dialog's range counts only while PD_PAGENUMS is set; otherwise the document's own limits
    // apply.
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage();
}
