// The sample program's printable view: pages of numbered lines under a header with the
// document's path, printed through the layer's print commands and preview. It notes the
// printing calls and each header's rectangle.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

namespace sample {

class SamplePrintView : public CView
{
    DECLARE_DYNCREATE(SamplePrintView)
public:
    // Pages of the document (0: unknown, the layer then prints only the first).
    UINT pages = 2;
    // Where to print instead of a printer (a metafile DC the test owns), or null.
    HDC printTarget = nullptr;
    CString path = "C:\\Projects\\Bring-up\\Scripts\\very long folder name\\Board Init.vbs";

    std::vector<std::string> calls;  // "prepare", "prepare direct", "begin", "print 1", "end"
    std::vector<CRect> headerRects;
    std::vector<CRect> pageRects;

    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // The header hook: the path in one line at the top, shortened in its middle when too long.
    virtual void printHeader(CDC* pDC, CPrintInfo* pInfo, const CRect& header);

protected:
    DECLARE_MESSAGE_MAP()
};

} // namespace sample
