/*
 * Prints numbered lines under a path header and logs the steps of the job. The framework calls
 * prepare, begin, print for each page and end, in that order; preview takes the same path. A
 * caller can set printTarget beforehand to send a print job to its own device context.
 */
#include "sample/SamplePrintView.h"

namespace sample {

IMPLEMENT_DYNCREATE(SamplePrintView, CView)

BEGIN_MESSAGE_MAP(SamplePrintView, CView)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

void SamplePrintView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->DrawText(path, client, DT_SINGLELINE | DT_PATH_ELLIPSIS);
}

BOOL SamplePrintView::OnPreparePrinting(CPrintInfo* pInfo)
{
    calls.push_back(pInfo->m_bDirect ? "prepare direct" : pInfo->m_bPreview ? "prepare preview" : "prepare");
    if (pages)
        pInfo->SetMaxPage(pages);
    if (printTarget && !pInfo->m_bPreview)
    {
        // Skipping DoPreparePrinting means no print dialog appears and no printer is needed;
        // preview still goes through it.
        pInfo->m_pPD->m_pd.hDC = printTarget;
        return TRUE;
    }
    return DoPreparePrinting(pInfo);
}

void SamplePrintView::OnBeginPrinting(CDC*, CPrintInfo*) { calls.push_back("begin"); }

void SamplePrintView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    calls.push_back("print " + std::to_string(pInfo->m_nCurPage));
    pageRects.push_back(pInfo->m_rectDraw);
    TEXTMETRICA metrics;
    pDC->GetTextMetrics(&metrics);
    CRect header = pInfo->m_rectDraw;
    // The header takes two text lines. With a text height of 16 it is 32 high, and the body's
    // first line starts 32 below the top.
    header.bottom = header.top + 2 * metrics.tmHeight;
    printHeader(pDC, pInfo, header);
    for (int line = 0; line < 20; ++line)
    {
        CString text;
        text.Format("Page %u, line %d", pInfo->m_nCurPage, line + 1);
        pDC->TextOut(pInfo->m_rectDraw.left, header.bottom + line * metrics.tmHeight, text);
    }
}

void SamplePrintView::printHeader(CDC* pDC, CPrintInfo*, const CRect& header)
{
    headerRects.push_back(header);
    TEXTMETRICA metrics;
    pDC->GetTextMetrics(&metrics);
    CRect line(header.left, header.top, header.right, header.top + metrics.tmHeight);
    pDC->DrawText(path, line, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    // One and a half lines down, in the gap under the path: with a height of 16 the rule lies at
    // 24, inside the 32 high header.
    int rule = header.top + metrics.tmHeight * 3 / 2;
    if (rule < header.bottom)
    {
        pDC->MoveTo(header.left, rule);
        pDC->LineTo(header.right, rule);
    }
}

void SamplePrintView::OnEndPrinting(CDC*, CPrintInfo* pInfo)
{
    calls.push_back("end");
    if (pInfo->m_pPD->m_pd.hDC == printTarget)
        pInfo->m_pPD->m_pd.hDC = nullptr;  // the test's to close
}

} // namespace sample
