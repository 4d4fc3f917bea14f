/*
 * Builds an MDI frame whose views and docked bar paint themselves. Creating the frame runs
 * OnCreate, which makes the status bar and docks the information bar; openChild then adds child
 * frames and lets the framework create the view from its run-time class. SampleView objects append
 * their updates and activations to one shared list, so events of several children appear in the
 * order they happened.
 */
#include "SampleFrame.h"

namespace sample {

std::vector<std::string>& frameEvents()
{
    // Built on the first call and shared by all views; entries stay until a caller clears them.
    static std::vector<std::string> events;
    return events;
}

IMPLEMENT_DYNCREATE(SampleView, CView)

std::string SampleView::frameTitle() const
{
    CFrameWnd* frame = GetParentFrame();
    return frame ? std::string(static_cast<LPCSTR>(frame->GetTitle())) : std::string();
}

void SampleView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0xF4, 0xF8, 0xFF));
    std::string title = frameTitle();
    pDC->DrawText(title.c_str(), static_cast<int>(title.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void SampleView::OnInitialUpdate()
{
    ++initialUpdates;
    frameEvents().push_back("update " + frameTitle());
    CView::OnInitialUpdate();
}

void SampleView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    frameEvents().push_back((bActivate ? "activate " : "deactivate ") + frameTitle());
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

InfoBar::InfoBar() { m_sizeDefault = CSize(160, 28); }

BOOL InfoBar::Create(CWnd* pParentWnd, UINT nID)
{
    m_dwStyle = CBRS_TOP;
    LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    // The empty rectangle is enough: the frame's layout sizes the bar from CalcFixedLayout.
    return CWnd::Create(windowClass, "Information", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CSize InfoBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    // The default 160 by 28 becomes 28 by 160 when the bar stands at a side.
    return bHorz ? m_sizeDefault : CSize(m_sizeDefault.cy, m_sizeDefault.cx);
}

void InfoBar::DoPaint(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0xFF, 0xF0, 0xC0));
    pDC->DrawText("Information bar", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

BEGIN_MESSAGE_MAP(SampleMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL SampleMainFrame::CreateSample()
{
    return Create(nullptr, "Sample", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(40, 40, 680, 520));
}

int SampleMainFrame::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CMDIFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    // An id of 0 makes a pane without a string resource, so both texts are set by hand below.
    static const UINT indicators[] = {0, 0};
    if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 2))
        return -1;
    statusBar.SetPaneText(0, "Ready");
    statusBar.SetPaneText(1, "MDI");
    EnableDocking(CBRS_ALIGN_ANY);
    if (!infoBar.Create(this, IdInfoBar))
        return -1;
    // Both the frame and the bar must allow docking before DockControlBar can place the bar.
    infoBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&infoBar, AFX_IDW_DOCKBAR_TOP);
    RecalcLayout();
    return 0;
}

CMDIChildWnd* SampleMainFrame::openChild(LPCSTR title, CRuntimeClass* viewClass)
{
    auto* child = new CMDIChildWnd;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    if (!child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, rectDefault, this, &context))
        return nullptr;  // a frame that failed its creation deleted itself
    // Sends the view its initial update and activates it; Create alone does not call
    // OnInitialUpdate.
    child->InitialUpdateFrame(nullptr, TRUE);
    return child;
}

} // namespace sample
