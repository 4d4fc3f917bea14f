// The wizard window and its page machinery.
#include "MainFrame.h"

#include "resource.h"

#include <stdexcept>

namespace {

// Set only once the window exists, and null again after DestroySharedFrame, so a non-null value
// means a usable wizard.
CMainFrame* g_sharedFrame = nullptr;

} // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CDialog)
    ON_BN_CLICKED(IDC_WIZ_BACK, OnBack)
    ON_BN_CLICKED(IDC_WIZ_NEXT, OnNext)
    ON_BN_CLICKED(IDC_WIZ_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : CDialog(IDD_MAINFRAME, nullptr) {}

CMainFrame* CMainFrame::GetSharedFrame()
{
    if (g_sharedFrame)
        return g_sharedFrame;
    // Makes this library's module state current, so that the dialog template is looked up in its
    // own resources and not in those of the host program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    auto* frame = new CMainFrame;
    if (!frame->Create(IDD_MAINFRAME, nullptr))
    {
        // The pointer has not been published yet, so a later call starts again with a new frame.
        delete frame;
        throw std::runtime_error("the wizard window cannot be made");
    }
    frame->ShowWindow(SW_HIDE);
    g_sharedFrame = frame;
    return frame;
}

void CMainFrame::DestroySharedFrame()
{
    if (!g_sharedFrame)
        return;
    // The page goes first: destroying the wizard window would take the page's window with it, but
    // not free the page object.
    g_sharedFrame->DestroyPage();
    if (g_sharedFrame->GetSafeHwnd())
        g_sharedFrame->DestroyWindow();
    // The picture control does not free the bitmap set on it, so the handle is deleted here, after
    // the window that showed it is gone.
    if (g_sharedFrame->m_loadedBitmap)
        ::DeleteObject(g_sharedFrame->m_loadedBitmap);
    delete g_sharedFrame;
    g_sharedFrame = nullptr;
}

long CMainFrame::Handle32()
{
    // The object's address does not fit 32 bits on 64-bit Windows; the process id names the
    // one wizard of the process just as uniquely.
    return static_cast<long>(::GetCurrentProcessId());
}

BOOL CMainFrame::OnInitDialog()
{
    // Runs inside Create, so these values are in place before GetSharedFrame hands out the frame.
    CDialog::OnInitDialog();
    m_strBitmapFile.Empty();
    m_pCurrentPage = nullptr;
    m_nLastPageId = 486;
    m_nLastButton = -1;
    m_bBitmapSet = false;
    m_bitmapCtrl.SubclassDlgItem(IDC_PICTURE, this);
    return TRUE;
}

CDialog* CMainFrame::ShowPage(UINT templateId)
{
    // The old page goes before the new one is made, so after a failed Create there is no current
    // page and the caller gets null.
    DestroyPage();
    auto* page = new CDialog;
    if (!page->Create(templateId, PageArea()))
    {
        delete page;
        return nullptr;
    }
    SetCurrentPage(page);
    return page;
}

void CMainFrame::SetCurrentPage(CDialog* page)
{
    // Takes ownership: DestroyPage later deletes the page, so it must come from new. A previous
    // page is not destroyed here; call DestroyPage first.
    m_pCurrentPage = page;
    page->ShowWindow(SW_SHOW);
}

void CMainFrame::DestroyPage()
{
    if (!m_pCurrentPage)
        return;
    if (m_pCurrentPage->GetSafeHwnd())
        m_pCurrentPage->DestroyWindow();
    delete m_pCurrentPage;
    m_pCurrentPage = nullptr;
}

void CMainFrame::SetBitmap(bool skipFile, const CString& fileName)
{
    CRect panel;
    GetDlgItem(IDC_PICTURE_FRAME)->GetWindowRect(&panel);
    ScreenToClient(&panel);
    // Leaves a border of one pixel on each side: a panel 102 wide gives a picture 100 wide, placed
    // at left + 1.
    int width = panel.Width() - 2;
    int height = panel.Height() - 2;

    HBITMAP bitmap = nullptr;
    if (!skipFile && !fileName.IsEmpty())
        bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, fileName, IMAGE_BITMAP, width, height, LR_LOADFROMFILE));
    // The name is kept only if the file really loaded; after a fallback to the built-in picture
    // BitmapFile is empty.
    if (bitmap)
        m_strBitmapFile = fileName;
    else
    {
        bitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_WIZARD), IMAGE_BITMAP,
                                                   width, height, 0));
        m_strBitmapFile.Empty();
    }
    if (bitmap)
    {
        // The control gets the new bitmap before the old one is deleted, so it never shows a
        // deleted handle.
        m_bitmapCtrl.SetBitmap(bitmap);
        if (m_loadedBitmap)
            ::DeleteObject(m_loadedBitmap);
        m_loadedBitmap = bitmap;
        m_bBitmapSet = true;
    }
    m_bitmapCtrl.MoveWindow(panel.left + 1, panel.top + 1, width, height, TRUE);
}

// Returns the value that buttonPressed gives to EndModalLoop. The flags keep the loop from sending
// idle messages.
int CMainFrame::WaitForButton() { return RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE); }

void CMainFrame::buttonPressed(int button)
{
    m_nLastButton = button;
    EndModalLoop(button);
}

void CMainFrame::OnBack() { buttonPressed(0); }
void CMainFrame::OnNext() { buttonPressed(1); }
void CMainFrame::OnCancelButton() { buttonPressed(2); }
// Escape and the close box arrive here and count as the Cancel button; the base method is not
// called, so the window stays for the next page.
void CMainFrame::OnCancel() { buttonPressed(2); }
// The wizard is never closed by a key: Enter reaches the default button (Next) by its own id.
void CMainFrame::OnOK() {}
