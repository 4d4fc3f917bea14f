/*
 * Implements the basic view window and its scrolling variant. AfxCreateView makes a view from a
 * runtime class and passes the creation context through Create to OnCreate, which takes the
 * document from it. Painting runs from OnPaint through OnPrepareDC to OnDraw. CScrollView stores
 * its position in the window's scroll bars alone: scrollBy changes it there and moves the pixels,
 * and OnPrepareDC reads it back to shift the drawing.
 */
#include <afxwin.h>
#include <afx/Print.h>

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr), m_pPreview(nullptr) {}

CView::~CView() = default;

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Replaces the flat border with the sunken client edge.
    if (cs.style & WS_BORDER)
    {
        cs.style &= ~WS_BORDER;
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return TRUE;
}

// The view frees itself with its window, so it must come from new and nobody else may delete it.
void CView::PostNcDestroy() { delete this; }

CFrameWnd* CView::GetParentFrame() const
{
    // Parents that are not frames are passed over, so the view need not be a direct child of its
    // frame.
    for (HWND parent = ::GetParent(m_hWnd); parent; parent = ::GetParent(parent))
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(parent)))
            return frame;
    return nullptr;
}

int CView::OnCreate(LPCREATESTRUCTA lpcs)
{
    // Returning -1 from WM_CREATE makes window creation fail.
    if (Default() == -1)
        return -1;
    if (auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams))
        m_pDocument = context->m_pCurrentDoc;
    return 0;
}

void CView::OnDestroy()
{
    // The preview frame was given a pointer to this view, so it has to go first.
    if (m_pPreview)
        m_pPreview->DestroyWindow();
    // The frame must not keep pointing to a view that is about to delete itself.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Must come before OnDraw: a scrolling view sets its mapping mode and origin here.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}



int CView::OnMouseActivate(CWnd*, UINT, UINT)
{
    auto result = static_cast<int>(Default());
    // The click is not to activate anything, so the frame's active view stays as it is.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (!bActivate || pActivateView != this)
        return;
    CWnd* top = GetTopLevelParent();
    // Takes the focus only while our top-level window is active, so a view activated in the
    // background does not pull it over.
    if (top && ::GetActiveWindow() == top->m_hWnd)
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CWnd* AFXAPI AfxCreateView(CCreateContext* pContext, CWnd* pParent, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // The class made something that is not a window, or nothing; deleting null does no harm.
    if (!view)
    {
        delete object;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), pParent, nID, pContext))
        return nullptr;
    return view;
}

// Scrolling views --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() : m_nMapMode(MM_TEXT) {}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    // Sizes left at 0 are derived: a total of 1000 gives a page of 100 and a line of 10.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Without a window the sizes are only stored; OnSize sets the bars later.
    if (m_hWnd)
        updateBars();
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    scrollBy(SB_HORZ, pt.x);
    scrollBy(SB_VERT, pt.y);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    pDC->SetMapMode(m_nMapMode);
    CView::OnPrepareDC(pDC, pInfo);
    if (pInfo)
        return;  // pages are not scrolled
    CPoint position = GetScrollPosition();
    // At position 30 the origin is -30, so what lies 30 pixels down appears at the top edge.
    pDC->SetViewportOrg(-position.x, -position.y);
}

void CScrollView::updateBars()
{
    CRect client;
    GetClientRect(&client);
    auto setBar = [this](int nBar, int total, int page) {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        if (total > page)
        {
            // The range includes its end. For a total of 500 and a page of 200, nMax is 499 and
            // the last position 300, which shows the final 200.
            info.nMax = total - 1;
            info.nPage = static_cast<UINT>(page);
        }
        else
        {
            // Everything fits. Scroll back while the bar still knows the old position; the empty
            // range set next hides the bar.
            scrollBy(nBar, 0);
        }
        ::SetScrollInfo(m_hWnd, nBar, &info, TRUE);
    };
    setBar(SB_HORZ, m_totalLog.cx, client.Width());
    setBar(SB_VERT, m_totalLog.cy, client.Height());
}

void CScrollView::scrollBy(int nBar, int newPos)
{
    int old = ::GetScrollPos(m_hWnd, nBar);
    ::SetScrollPos(m_hWnd, nBar, newPos, TRUE);
    // Windows limits the position to the range, so it is read back and the window moves by the
    // real distance. From 280 to 320 with a last position of 300, that is 20 pixels.
    int now = ::GetScrollPos(m_hWnd, nBar);
    if (now != old)
        ::ScrollWindow(m_hWnd, nBar == SB_HORZ ? old - now : 0, nBar == SB_VERT ? old - now : 0, nullptr, nullptr);
}

void CScrollView::OnSize(UINT, int, int)
{
    Default();
    updateBars();
}

namespace {

int scrolledPosition(HWND hWnd, int nBar, UINT nSBCode, UINT nPos, int line, int page)
{
    int pos = ::GetScrollPos(hWnd, nBar);
    switch (nSBCode)
    {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    // Far beyond the range on purpose; scrollBy ends up at the last position.
    case SB_BOTTOM: return 0x7FFFFFFF;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<int>(nPos);
    // Other codes, such as SB_ENDSCROLL, leave the position alone.
    default: return pos;
    }
}

} // namespace

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    scrollBy(SB_HORZ, scrolledPosition(m_hWnd, SB_HORZ, nSBCode, nPos, m_lineDev.cx, m_pageDev.cx));
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    scrollBy(SB_VERT, scrolledPosition(m_hWnd, SB_VERT, nSBCode, nPos, m_lineDev.cy, m_pageDev.cy));
}
