/*
 * Shows a view's printed pages in a frame window. CreatePreview makes a memory bitmap of the
 * printer's page at screen resolution, opens the window and calls the view's OnBeginPrinting.
 * After that ShowPage checks that a page exists, renderPage lets the view draw it into the bitmap,
 * and OnPaint only scales the bitmap into the window. OnDestroy ends the job with OnEndPrinting
 * and clears the view's pointer to the frame. The view is used up to that point, so it must
 * outlive the window.
 */
#include <afxwin.h>
#include <afx/Print.h>

IMPLEMENT_DYNAMIC(CPrintPreviewFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CPrintPreviewFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnPreviewNext)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPreviewPrev)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
END_MESSAGE_MAP()

namespace {

struct PreviewButton
{
    UINT id;
    const char* text;
};
// The order counts: OnCreate places the buttons from left to right in it, and updateButtons
// reaches Next as index 1 and Prev as index 2.
const PreviewButton previewButtons[] = {{AFX_ID_PREVIEW_PRINT, "&Print..."},
                                        {AFX_ID_PREVIEW_NEXT, "&Next Page"},
                                        {AFX_ID_PREVIEW_PREV, "Pre&v Page"},
                                        {AFX_ID_PREVIEW_CLOSE, "&Close"}};
const int buttonWidth = 80, buttonHeight = 24, margin = 6;

// The paper of the printer (Letter without one) in pixels of the screen.
CSize paperAtScreenResolution(HDC printer)
{
    CClientDC screen(nullptr);
    int dpiX = screen.GetDeviceCaps(LOGPIXELSX), dpiY = screen.GetDeviceCaps(LOGPIXELSY);
    if (printer)
    {
        // HORZRES and VERTRES are printer pixels, so the size goes through inches: 4800 pixels at
        // 600 dpi are 8 inches, which make 768 pixels on a 96 dpi screen.
        int printerDpiX = GetDeviceCaps(printer, LOGPIXELSX), printerDpiY = GetDeviceCaps(printer, LOGPIXELSY);
        if (printerDpiX > 0 && printerDpiY > 0)
            return CSize(MulDiv(GetDeviceCaps(printer, HORZRES), dpiX, printerDpiX),
                         MulDiv(GetDeviceCaps(printer, VERTRES), dpiY, printerDpiY));
    }
    // 8.5 by 11 inches, at 96 dpi 816 by 1056 pixels. Multiplying by 17 before halving keeps the
    // half inch in integer arithmetic.
    return CSize(dpiX * 17 / 2, dpiY * 11);
}

} // namespace

CPrintPreviewFrame::CPrintPreviewFrame(CView* pView, std::unique_ptr<CPrintInfo> pInfo)
    : m_pView(pView), m_pInfo(std::move(pInfo)), m_pOldBitmap(nullptr), m_nPage(0), m_bPrinting(false)
{
}

CPrintPreviewFrame::~CPrintPreviewFrame()
{
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back before the members are destroyed.
    if (m_pOldBitmap)
        m_dc.SelectObject(m_pOldBitmap);
}

BOOL CPrintPreviewFrame::CreatePreview()
{
    CClientDC screen(nullptr);
    m_pageSize = paperAtScreenResolution(m_pInfo->m_pPD->m_pd.hDC);
    if (!m_dc.CreateCompatibleDC(&screen) || !m_page.CreateCompatibleBitmap(&screen, m_pageSize.cx, m_pageSize.cy))
    {
        // There is no window yet whose end could free the frame, so it frees itself. The frame
        // must therefore come from new, and the caller must not touch it after FALSE.
        delete this;
        return FALSE;
    }
    m_pOldBitmap = m_dc.SelectObject(&m_page);

    CWnd* owner = m_pView->GetTopLevelParent();
    CRect work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    CRect rect(work.left + 20, work.top + 20, work.left + 20 + 560, work.top + 20 + std::min(760, work.Height() - 40));
    if (!CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW)), "Print Preview",
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect, owner, 0))
        return FALSE;  // the frame went with its window

    m_pView->OnBeginPrinting(&m_dc, m_pInfo.get());
    // Set only after OnBeginPrinting, so that OnDestroy sends OnEndPrinting just when a begin went
    // before it.
    m_bPrinting = true;
    // The first page is refused only when the maximum lies below the minimum. m_nPage then stays
    // 0, and renderPage leaves the sheet white.
    if (!ShowPage(m_pInfo->GetMinPage()))
        renderPage();  // no page at all: an empty sheet
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

int CPrintPreviewFrame::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    for (size_t i = 0; i < std::size(previewButtons); ++i)
    {
        int x = margin + static_cast<int>(i) * (buttonWidth + margin);
        // A result of -1 makes the window creation fail, and with it CreateEx in CreatePreview.
        if (!m_buttons[i].Create(previewButtons[i].text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                 CRect(x, margin, x + buttonWidth, margin + buttonHeight), this, previewButtons[i].id))
            return -1;
        m_buttons[i].SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return 0;
}

BOOL CPrintPreviewFrame::CanShowPage(UINT nPage)
{
    if (nPage < m_pInfo->GetMinPage() || nPage > m_pInfo->GetMaxPage())
        return FALSE;
    // The first page is accepted without asking the view, so a view that would end the document at
    // once still gets one page shown.
    if (nPage == m_pInfo->GetMinPage())
        return TRUE;
    // The view tells whether there is such a page (OnPrepareDC ends a document of unknown length).
    UINT current = m_pInfo->m_nCurPage;
    // A trial run of OnPrepareDC: it may clear the continue flag and change the mapping of the
    // device context. SaveDC and RestoreDC undo the mapping, and the page number is put back
    // below, so that asking does not change the page shown. If a view ends after page 2, asking
    // for 3 clears the flag and gives FALSE.
    m_pInfo->m_nCurPage = nPage;
    m_pInfo->m_bContinuePrinting = TRUE;
    int saved = m_dc.SaveDC();
    m_pView->OnPrepareDC(&m_dc, m_pInfo.get());
    m_dc.RestoreDC(saved);
    BOOL exists = m_pInfo->m_bContinuePrinting;
    m_pInfo->m_nCurPage = current;
    m_pInfo->m_bContinuePrinting = TRUE;
    return exists;
}

BOOL CPrintPreviewFrame::ShowPage(UINT nPage)
{
    if (!CanShowPage(nPage))
        return FALSE;
    m_nPage = nPage;
    renderPage();
    return TRUE;
}

void CPrintPreviewFrame::renderPage()
{
    // Filled before the view sets its mapping mode, so the coordinates are still plain pixels of
    // the bitmap.
    m_dc.FillSolidRect(0, 0, m_pageSize.cx, m_pageSize.cy, RGB(255, 255, 255));
    if (m_nPage != 0)
    {
        int saved = m_dc.SaveDC();
        m_pInfo->m_nCurPage = m_nPage;
        m_pInfo->m_bContinuePrinting = TRUE;
        m_pView->OnPrepareDC(&m_dc, m_pInfo.get());
        // Set after OnPrepareDC, because DPtoLP needs the mapping chosen there. If the view maps
        // one pixel to ten units, a width of 816 becomes 8160.
        m_pInfo->m_rectDraw.SetRect(0, 0, m_pageSize.cx, m_pageSize.cy);
        m_dc.DPtoLP(&m_pInfo->m_rectDraw);
        m_pView->OnPrint(&m_dc, m_pInfo.get());
        m_dc.RestoreDC(saved);
    }
    updateButtons();
    OnUpdateFrameTitle(FALSE);
    Invalidate(FALSE);
}

void CPrintPreviewFrame::updateButtons()
{
    // Each drawing is thus followed by another OnPrepareDC call, for the page after it; the view
    // must be ready for that.
    m_buttons[1].EnableWindow(CanShowPage(m_nPage + 1));
    m_buttons[2].EnableWindow(m_nPage > m_pInfo->GetMinPage());
}

void CPrintPreviewFrame::OnUpdateFrameTitle(BOOL)
{
    CString title;
    title.Format("Print Preview - Page %u", m_nPage);
    setWindowTextIfChanged(title);
}

CRect CPrintPreviewFrame::pageArea() const
{
    CRect client;
    GetClientRect(&client);
    // The button strip takes 24 + 2 * 6 = 36 pixels. In a very small window the result can have a
    // zero or negative size, which OnPaint checks.
    client.top += buttonHeight + 2 * margin;
    client.DeflateRect(margin, 0, margin, margin);
    return client;
}

void CPrintPreviewFrame::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_APPWORKSPACE));
    CRect area = pageArea();
    if (area.Width() <= 0 || area.Height() <= 0)
        return;
    // The page as large as fits, its proportions kept.
    int width = area.Width(), height = MulDiv(width, m_pageSize.cy, m_pageSize.cx);
    if (height > area.Height())
    {
        height = area.Height();
        width = MulDiv(height, m_pageSize.cx, m_pageSize.cy);
    }
    int x = area.left + (area.Width() - width) / 2, y = area.top;
    dc.SetStretchBltMode(HALFTONE);
    dc.StretchBlt(x, y, width, height, &m_dc, 0, 0, m_pageSize.cx, m_pageSize.cy, SRCCOPY);
    dc.Draw3dRect(CRect(x - 1, y - 1, x + width + 1, y + height + 1), RGB(0, 0, 0), RGB(0, 0, 0));
}

// OnPaint covers the whole client area, so erasing it before would only add flicker.
BOOL CPrintPreviewFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CPrintPreviewFrame::OnSize(UINT, int, int)
{
    Default();
    Invalidate(FALSE);
}

void CPrintPreviewFrame::OnPreviewNext() { ShowPage(m_nPage + 1); }

void CPrintPreviewFrame::OnPreviewPrev()
{
    // Tested first because the number is unsigned: with no page shown it is 0, and the subtraction
    // would wrap round.
    if (m_nPage > m_pInfo->GetMinPage())
        ShowPage(m_nPage - 1);
}

void CPrintPreviewFrame::OnPreviewPrint()
{
    // The handle is fetched first, because the frame object goes with its window and no member may
    // be used after DestroyWindow. The command is posted, so the view handles it once the preview
    // is closed.
    HWND view = m_pView->GetSafeHwnd();
    DestroyWindow();
    ::PostMessageA(view, WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPrintPreviewFrame::OnPreviewClose() { DestroyWindow(); }

void CPrintPreviewFrame::OnClose() { DestroyWindow(); }

void CPrintPreviewFrame::OnDestroy()
{
    // The view gets OnEndPrinting while the memory device context and the print info still exist.
    if (m_bPrinting)
    {
        m_bPrinting = false;
        m_pView->OnEndPrinting(&m_dc, m_pInfo.get());
    }
    // Cleared only if it still points here, so another preview of the same view keeps its entry.
    if (m_pView->m_pPreview == this)
        m_pView->m_pPreview = nullptr;
    CFrameWnd::OnDestroy();
}
