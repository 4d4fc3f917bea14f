/*
 * Prints the edit model's text in pages of equal line count, in the colours of its language.
 * OnBeginPrinting has to come first: it makes the font and works out the line height and lines per
 * page that OnPrint and OnPrintHeader read. OnPrint then draws one page, the header in the top two
 * line heights and the page's lines below it. The font lives until OnEndPrinting.
 */
#include <secedit/View.h>

#include <algorithm>

namespace {

// The kit's own module, whose resources hold its texts.
HMODULE kitModule()
{
    HMODULE module = nullptr;
    // Finds the module by an address inside it, and takes no reference, so there is nothing to
    // free.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&kitModule), &module);
    return module;
}

const UINT IDS_SECEDIT_UNTITLED = 45500;

} // namespace

BOOL SECEditView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void SECEditView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // A 10-point fixed font of the printer's resolution.
    int height = -MulDiv(10, pDC->GetDeviceCaps(LOGPIXELSY), 72);
    // CreateFont needs an object with no font attached, so one left from an earlier run goes
    // first.
    m_printFont.DeleteObject();
    m_printFont.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    CFont* old = pDC->SelectObject(&m_printFont);
    TEXTMETRICA metrics;
    pDC->GetTextMetrics(&metrics);
    pDC->SelectObject(old);
    m_nPrintLineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    int pageLines = pDC->GetDeviceCaps(VERTRES) / m_nPrintLineHeight - 2;  // two lines of header
    m_nPrintLinesPerPage = std::max(1, pageLines);
    // Rounds up: 159 lines at 64 a page give (159 + 63) / 64 = 3 pages.
    int pages = (m_pEdit->GetLineCount() + m_nPrintLinesPerPage - 1) / m_nPrintLinesPerPage;
    pInfo->SetMaxPage(static_cast<UINT>(std::max(1, pages)));
}

void SECEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CFont* old = pDC->SelectObject(&m_printFont);
    CRect page = pInfo->m_rectDraw;
    CRect header(page.left, page.top, page.right, page.top + 2 * m_nPrintLineHeight);
    OnPrintHeader(pDC, pInfo, header);
    auto language = m_pEdit->GetLanguageConfig();
    // Stands in when the model has no language, so that ColourOf can still be asked.
    SECEditLanguage plain;
    const SECEditLanguage& colours = language ? *language : plain;
    pDC->SetBkMode(TRANSPARENT);
    int first = static_cast<int>(pInfo->m_nCurPage - 1) * m_nPrintLinesPerPage;
    for (int i = 0; i < m_nPrintLinesPerPage && first + i < m_pEdit->GetLineCount(); ++i)
    {
        int line = first + i, y = header.bottom + i * m_nPrintLineHeight;
        CString text = m_pEdit->GetLine(line);
        text.Replace("\t", "    ");
        int x = page.left;
        for (const SECEditSpan& span : m_pEdit->GetLineSpans(line))
        {
            // Spans count characters of the stored line, so the part is cut out before its tabs
            // widen.
            CString part = CString(m_pEdit->GetLine(line)).Mid(span.start, span.length);
            part.Replace("\t", "    ");
            pDC->SetTextColor(colours.ColourOf(span.kind));
            pDC->TextOut(x, y, part);
            x += pDC->GetTextExtent(part).cx;
        }
    }
    pDC->SelectObject(old);
}

void SECEditView::OnEndPrinting(CDC*, CPrintInfo*) { m_printFont.DeleteObject(); }

void SECEditView::OnPrintHeader(CDC* pDC, CPrintInfo*, const CRect& rcHeader)
{
    char untitled[64] = "Untitled";
    LoadStringA(kitModule(), IDS_SECEDIT_UNTITLED, untitled, sizeof(untitled));
    CRect line(rcHeader.left, rcHeader.top, rcHeader.right, rcHeader.top + m_nPrintLineHeight);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->DrawText(untitled, -1, line, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
}
