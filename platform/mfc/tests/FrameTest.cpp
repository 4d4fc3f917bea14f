// Frames, MDI and views under Xvfb, driven by sent messages: activation order between two
// children, the title following the active child, a docked bar in the layout, the layout
// query, delayed showing, the status bar's panes, a view made from its run-time class, closing;
// a screenshot of the sample MDI frame is kept under build/artifacts.
#include "sample/SampleFrame.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <ostream>

// Rectangles print as their corners in failure messages.
inline void PrintTo(const CRect& rect, std::ostream* os)
{
    *os << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}

namespace {

using sample::frameEvents;

CRect childRectIn(CWnd& parent, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    parent.ScreenToClient(&rect);
    return rect;
}

class MdiFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new sample::SampleMainFrame;
        ASSERT_TRUE(frame->CreateSample());
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
    }
    void TearDown() override
    {
        if (::IsWindow(frameHandle()))
            frame->DestroyWindow();  // the frame deletes itself
    }
    HWND frameHandle() const { return frame ? frame->m_hWnd : nullptr; }
    CRect clientRect() const
    {
        CRect rect;
        frame->GetClientRect(&rect);
        return rect;
    }

    sample::SampleMainFrame* frame = nullptr;
};

TEST_F(MdiFrame, EachSwitchDeactivatesOnceThenActivatesOnce)
{
    CMDIChildWnd* alpha = frame->openChild("Alpha");
    CMDIChildWnd* beta = frame->openChild("Beta");
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(frame->MDIGetActive(), beta);
    EXPECT_EQ(dynamic_cast<sample::SampleView*>(beta->GetActiveView())->initialUpdates, 1);

    frameEvents().clear();
    frame->MDIActivate(alpha);
    EXPECT_EQ(frameEvents(), (std::vector<std::string>{"deactivate Beta", "activate Alpha"}));
    EXPECT_EQ(frame->MDIGetActive(), alpha);

    frameEvents().clear();
    frame->MDINext();
    EXPECT_EQ(frameEvents(), (std::vector<std::string>{"deactivate Alpha", "activate Beta"}));

    frameEvents().clear();
    frame->MDIActivate(beta);  // already active: nothing
    EXPECT_TRUE(frameEvents().empty());

    BOOL maximized = TRUE;
    EXPECT_EQ(frame->MDIGetActive(&maximized), beta);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(frame->GetActiveFrame(), beta);
    frame->MDIMaximize(beta);
    EXPECT_EQ(frame->MDIGetActive(&maximized), beta);
    EXPECT_TRUE(maximized);
}

TEST_F(MdiFrame, TitleFollowsTheActiveChild)
{
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Sample");
    CMDIChildWnd* alpha = frame->openChild("Alpha");
    CMDIChildWnd* beta = frame->openChild("Beta");
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Sample - Beta");
    frame->MDIActivate(alpha);
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Sample - Alpha");

    // A new child title reaches the frame through OnUpdateFrameTitle.
    alpha->SetTitle("Alpha 2");
    alpha->OnUpdateFrameTitle(TRUE);
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Sample - Alpha 2");

    // Closing both leaves the frame's own title (updated at idle time).
    alpha->SendMessage(WM_CLOSE);
    beta->SendMessage(WM_CLOSE);
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Sample");
}

TEST_F(MdiFrame, DockedBarTakesItsStripAndTheClientTheRest)
{
    CRect client = clientRect();
    CRect status = childRectIn(*frame, frame->statusBar.m_hWnd);
    CRect bar = childRectIn(*frame, frame->infoBar.m_hWnd);
    CRect mdi = childRectIn(*frame, frame->m_hWndMDIClient);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_GT(status.Height(), 10);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.Height(), 28);
    EXPECT_EQ(mdi, CRect(0, 28, client.right, status.top));
    EXPECT_EQ(frame->GetControlBar(sample::IdInfoBar), &frame->infoBar);
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), &frame->statusBar);
    EXPECT_EQ(frame->infoBar.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(frame->m_listControlBars.GetCount(), 6);  // status, four dock bars, the bar

    // The query measures and moves nothing.
    CRect query;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query);
    EXPECT_EQ(query, mdi);

    frame->ShowControlBar(&frame->infoBar, FALSE, FALSE);
    EXPECT_EQ(childRectIn(*frame, frame->m_hWndMDIClient).top, 0);

    // A delayed show counts in the query at once, moves the client at idle time.
    frame->ShowControlBar(&frame->infoBar, TRUE, TRUE);
    EXPECT_TRUE(frame->infoBar.IsVisible());
    EXPECT_FALSE(frame->infoBar.IsWindowVisible());
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query);
    EXPECT_EQ(query.top, 28);
    EXPECT_EQ(childRectIn(*frame, frame->m_hWndMDIClient).top, 0);
    EXPECT_TRUE(frame->m_nIdleFlags & CFrameWnd::idleLayout);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(frame->infoBar.IsWindowVisible());
    EXPECT_EQ(childRectIn(*frame, frame->m_hWndMDIClient).top, 28);
    EXPECT_FALSE(frame->m_nIdleFlags & CFrameWnd::idleLayout);

    // Docked on the left, it takes a column between the top and bottom strips.
    frame->DockControlBar(&frame->infoBar, AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    bar = childRectIn(*frame, frame->infoBar.m_hWnd);
    EXPECT_EQ(bar, CRect(0, 0, 28, 160));
    EXPECT_EQ(childRectIn(*frame, frame->m_hWndMDIClient).left, 28);
    EXPECT_EQ(frame->GetDockBar(AFX_IDW_DOCKBAR_TOP)->GetDockedCount(), 0);
}

TEST_F(MdiFrame, StatusPanesHaveTheirRectangles)
{
    CRect first, second;
    frame->statusBar.GetItemRect(0, &first);
    frame->statusBar.GetItemRect(1, &second);
    EXPECT_LT(first.right, second.right);
    EXPECT_GE(second.Width(), 60);
    EXPECT_STREQ(frame->statusBar.GetPaneText(0), "Ready");
    EXPECT_EQ(frame->statusBar.CommandToIndex(0), 0);
    CRect none;
    frame->statusBar.GetItemRect(5, &none);
    EXPECT_TRUE(none.IsRectNull());
}

TEST_F(MdiFrame, MenuSelectionShowsStatusTextsAndTheIdleTextWhenTheMenuCloses)
{
    HMENU menu = ::CreatePopupMenu();
    struct Case
    {
        WPARAM wParam;
        LPARAM lParam;
        const char* text;
    };
    const Case cases[] = {
        {0, reinterpret_cast<LPARAM>("Busy"), "Busy"},                     // WM_SETMESSAGESTRING with a text
        {MAKEWPARAM(0x7F00, MF_STRING), reinterpret_cast<LPARAM>(menu), ""},  // a command without a string
        {MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(menu), ""},         // a popup
        {MAKEWPARAM(0, 0xFFFF), 0, "Ready"},                                  // the menu closed
    };
    for (const Case& c : cases)
    {
        const UINT message = c.wParam == 0 ? WM_SETMESSAGESTRING : WM_MENUSELECT;
        frame->SendMessage(message, c.wParam, c.lParam);
        EXPECT_STREQ(frame->statusBar.GetPaneText(0), c.text) << c.wParam;
    }
    frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Busy"));
    frame->SendMessage(WM_EXITMENULOOP, FALSE);
    EXPECT_STREQ(frame->statusBar.GetPaneText(0), "Ready");
    ::DestroyMenu(menu);
}

TEST_F(MdiFrame, Screenshot)
{
    frame->openChild("Alpha");
    frame->openChild("Beta");
    frame->MDICascade();
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "mfc_mdi_frame").empty());
}

// A frame that refuses to close until it is allowed to.
class GuardedFrame : public CFrameWnd
{
public:
    bool mayClose = false;
    BOOL CanCloseFrame() override { return mayClose; }
};

TEST(SdiFrame, ViewFromItsClassFillsTheFrame)
{
    auto* frame = new GuardedFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(sample::SampleView);
    ASSERT_TRUE(frame->Create(nullptr, "Single", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(60, 60, 460, 360), nullptr,
                              nullptr, 0, &context));
    HWND hWnd = frame->m_hWnd;
    frameEvents().clear();
    frame->InitialUpdateFrame(nullptr, TRUE);
    auto* view = dynamic_cast<sample::SampleView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(view->GetParentFrame(), frame);
    CRect client, viewRect;
    frame->GetClientRect(&client);
    viewRect = childRectIn(*frame, view->m_hWnd);
    EXPECT_EQ(viewRect, client);

    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hWnd));  // refused
    frame->mayClose = true;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hWnd));  // gone, frame and view deleted with it
}

// An application whose idle time notes where the MDI client is, then closes the main frame.
class LoopApp : public CWinApp
{
public:
    LoopApp() : CWinApp("MfcFrameTest") {}
    HWND mdiClient = nullptr;
    int clientTopAtIdle = -1;
    BOOL OnIdle(LONG lCount) override
    {
        CWinApp::OnIdle(lCount);
        if (lCount == 0 && m_pMainWnd && clientTopAtIdle < 0)
        {
            clientTopAtIdle = childRectIn(*m_pMainWnd, mdiClient).top;
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return FALSE;
    }
};

TEST(MdiApplication, IdleLaysOutAndClosingTheMainFrameEndsTheLoop)
{
    LoopApp app;
    auto* frame = new sample::SampleMainFrame;
    ASSERT_TRUE(frame->CreateSample());
    HWND hWnd = frame->m_hWnd;
    app.m_pMainWnd = frame;
    app.mdiClient = frame->m_hWndMDIClient;
    frame->ShowWindow(SW_SHOW);
    frame->openChild("Alpha");
    frame->ShowControlBar(&frame->infoBar, FALSE, TRUE);  // hidden at idle time
    EXPECT_EQ(childRectIn(*frame, app.mdiClient).top, 28);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.clientTopAtIdle, 0);
    EXPECT_FALSE(::IsWindow(hWnd));  // the frame and its child went with the loop
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(ScrollView, EmptyTotalShowsNoBars)
{
    class Scroller : public CScrollView
    {
    public:
        void OnDraw(CDC*) override {}
    };
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Scroll", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    auto* view = new Scroller;
    ASSERT_TRUE(view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), frame, AFX_IDW_PANE_FIRST));
    frame->RecalcLayout();
    view->SetScrollSizes(MM_TEXT, CSize(0, 0));
    EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    view->SetScrollSizes(MM_TEXT, CSize(2000, 100));
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
    view->SendMessage(WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_GT(view->GetScrollPosition().x, 0);
    frame->DestroyWindow();
}

} // namespace
