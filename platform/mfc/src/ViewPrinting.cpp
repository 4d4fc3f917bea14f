/*
 * Drives printing and print preview for a view. OnFilePrint fills a CPrintInfo through
 * OnPreparePrinting, attaches the device context it yields and runs printPages between
 * OnBeginPrinting and OnEndPrinting; each page goes through OnPrepareDC and then OnPrint, which by
 * default calls OnDraw. Preview prepares the same way but hands the CPrintInfo to a frame of its
 * own.
 */
#include <afxwin.h>
#include <afx/Print.h>
#include "ThreadState.h"

namespace {

// Metafiles (enhanced ones report their reference device's technology) have no document or pages.
bool isMetafile(CDC* pDC)
{
    DWORD type = GetObjectType(pDC->GetSafeHdc());
    return type == OBJ_ENHMETADC || type == OBJ_METADC;
}

} // namespace

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF && pInfo->m_nCurPage != 1)
        pInfo->m_bContinuePrinting = FALSE;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CPrintDialog& dialog = *pInfo->m_pPD;
    // Both cases skip the dialog, except that direct printing without a default printer still has
    // to ask.
    if (pInfo->m_bPreview || pInfo->m_bDirect)
    {
        // The default printer; the preview also works without one.
        if (!dialog.GetDefaults() && !pInfo->m_bPreview)
        {
            if (dialog.DoModal() != IDOK)
                return FALSE;
        }
        return TRUE;
    }
    // An owner makes the dialog modal to our window; one set by the caller is kept.
    if (!dialog.m_pd.hwndOwner)
        if (CWnd* top = GetTopLevelParent())
            dialog.m_pd.hwndOwner = top->m_hWnd;
    dialog.m_pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
    dialog.m_pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // The dialog may already have made the device context; otherwise it is created from the chosen
    // printer.
    return dialog.m_pd.hDC ? TRUE : dialog.CreatePrinterDC() != nullptr;
}

void CView::printPages(CDC* pDC, CPrintInfo* pInfo)
{
    // A metafile's pages are drawn one after the other.
    const bool printer = !isMetafile(pDC);
    UINT last = pInfo->GetToPage();
    for (pInfo->m_nCurPage = pInfo->GetFromPage(); pInfo->m_nCurPage <= last && pInfo->m_bContinuePrinting;
         ++pInfo->m_nCurPage)
    {
        // Runs before StartPage, so a view can stop here without starting another page.
        OnPrepareDC(pDC, pInfo);
        if (!pInfo->m_bContinuePrinting)
            break;
        if (printer && pDC->StartPage() <= 0)
        {
            pInfo->m_bContinuePrinting = FALSE;
            break;
        }
        // The page area in device units, turned into logical ones. This must follow OnPrepareDC,
        // which may change the mapping mode.
        pInfo->m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
        pDC->DPtoLP(&pInfo->m_rectDraw);
        OnPrint(pDC, pInfo);
        if (printer && pDC->EndPage() <= 0)
        {
            pInfo->m_bContinuePrinting = FALSE;
            break;
        }
    }
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    // The handler gets no arguments, so the command id that tells direct printing apart is read
    // from the message being handled.
    const MSG& current = mfc_internal::threadState().lastSentMsg;
    if (current.message == WM_COMMAND && LOWORD(current.wParam) == ID_FILE_PRINT_DIRECT)
        info.m_bDirect = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    HDC hdc = info.m_pPD->m_pd.hDC;
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    OnBeginPrinting(&dc, &info);
    const bool printer = !isMetafile(&dc);
    CString title;
    if (CFrameWnd* frame = GetParentFrame())
        title = frame->GetTitle();
    if (title.IsEmpty())
        GetWindowText(title);
    // document points into title, so title must stay unchanged until the job is over.
    DOCINFOA document{sizeof(DOCINFOA), title.IsEmpty() ? "Document" : static_cast<LPCSTR>(title), nullptr, nullptr, 0};
    // A metafile needs no StartDoc and counts as started.
    bool started = !printer || dc.StartDoc(&document) > 0;
    if (started)
    {
        printPages(&dc, &info);
        if (printer)
        {
            if (info.m_bContinuePrinting)
                dc.EndDoc();
            else
                dc.AbortDoc();
        }
    }
    // Runs even if StartDoc failed, so each OnBeginPrinting has its counterpart.
    OnEndPrinting(&dc, &info);
    // Keeps the destructor of dc from deleting a handle that came from the print dialog.
    dc.Detach();
    if (!started)
        AfxMessageBox("Failed to start print job.", MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview()
{
    // A view has one preview at a time; asking again brings it to the front.
    if (m_pPreview)
    {
        m_pPreview->BringWindowToTop();
        return;
    }
    // On the heap because the preview frame takes it over and outlives this call.
    auto info = std::make_unique<CPrintInfo>();
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info.get()))
        return;
    auto* preview = new CPrintPreviewFrame(this, std::move(info));
    if (!preview->CreatePreview())
        return;  // the frame went with its window
    // Stored only after success, so a failed attempt can be repeated.
    m_pPreview = preview;
}
