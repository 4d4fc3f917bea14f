/*
 * Builds a frame window with a blank white view in the middle and two list bars docked left and
 * right. CreateSample passes a creation context naming the view class; OnCreate runs while that
 * Create call is still in progress, so the bars exist and are docked before CreateSample returns.
 */
#include "KitFrame.h"

namespace kitsample {

namespace {

// The frame's pane: a plain white view.
class BlankView : public CView
{
    // The frame makes the view from its runtime class alone, which needs this macro and a default
    // constructor.
    DECLARE_DYNCREATE(BlankView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, RGB(0xFF, 0xFF, 0xFF));
        pDC->DrawText("View", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

IMPLEMENT_DYNCREATE(BlankView, CView)

const char* const projectLines[] = {"Board", "Chip", "Registers", "Memory"};
const char* const outputLines[] = {"Connected", "Read 0x12 = 0x5A", "Done"};

} // namespace

BOOL ListBar::CreateBar(CWnd* pParent, LPCSTR title, UINT nID, DWORD dwStyle, const char* const* lines, int count)
{
    if (!Create(nullptr, title, nID, WS_CHILD | WS_VISIBLE | dwStyle, SECBAR_EX_STANDARD, CRect(0, 0, 160, 200), pParent))
        return FALSE;
    // The list is created with an empty rectangle and shows nothing until placeChild, called once
    // it is filled, has placed it.
    if (!list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 0, 0), this, 1))
        return FALSE;
    for (int i = 0; i < count; ++i)
        list.AddString(lines[i]);
    placeChild();
    return TRUE;
}

BEGIN_MESSAGE_MAP(KitFrame, SECFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL KitFrame::CreateSample()
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(BlankView);
    return Create(nullptr, "Kit sample", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(60, 60, 700, 500), nullptr,
                  nullptr, 0, &context);
}

int KitFrame::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (SECFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    // The counts are passed by hand and must not exceed the arrays, since CreateBar reads lines[0]
    // to lines[count - 1]. Returning -1 makes the frame's own creation fail.
    if (!projectBar.CreateBar(this, "Project", IdProjectBar, CBRS_LEFT, projectLines, 4) ||
        !outputBar.CreateBar(this, "Output", IdOutputBar, CBRS_RIGHT, outputLines, 3))
        return -1;
    projectBar.EnableDocking(CBRS_ALIGN_ANY);
    outputBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&projectBar, AFX_IDW_DOCKBAR_LEFT);
    DockControlBar(&outputBar, AFX_IDW_DOCKBAR_RIGHT);
    RecalcLayout();
    return 0;
}

} // namespace kitsample
