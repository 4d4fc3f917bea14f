// The dock state: positions scaled to another screen size; a frame's layout taken and given
// back (docked side, visibility, a floating bar's place); MDI commands, accelerators and the
// active child's menu.
#include "sample/SampleFrame.h"

#include <gtest/gtest.h>

namespace {

// The factor for each axis is the real screen size divided by the stored one, so 10 stored on a
// half-size screen gives 10 / (1/2) = 20, and -40 on a double-size one gives -20.
TEST(DockState, PositionsScaleWithTheScreenSize)
{
    CDockState state;
    // A fresh state reports the current screen. The cases are built from it, so they hold at
    // whatever resolution the test runs.
    CSize device = state.GetScreenSize();
    ASSERT_GT(device.cx, 0);
    struct Case
    {
        CSize logical;
        CPoint point;
        CPoint expected;
    };
    const Case cases[] = {
        {CSize(device.cx / 2, device.cy / 2), CPoint(10, 20), CPoint(20, 40)},  // half the screen: doubled
        {device, CPoint(10, 20), CPoint(10, 20)},                               // the same screen: kept
        {CSize(0, 0), CPoint(10, 20), CPoint(10, 20)},                          // unknown: kept
        {CSize(device.cx * 2, device.cy * 2), CPoint(-40, 30), CPoint(-20, 15)},
    };
    for (const Case& c : cases)
    {
        CSize logical = c.logical;
        state.SetScreenSize(logical);
        CPoint point = c.point;
        state.ScalePoint(point);
        EXPECT_EQ(point, c.expected) << c.logical.cx;
        CRect rect(c.point, CSize(30, 40));
        state.ScaleRectPos(rect);
        EXPECT_EQ(rect.TopLeft(), c.expected);
        EXPECT_EQ(rect.Size(), CSize(30, 40));  // only the position scales
    }
}

class FrameState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new sample::SampleMainFrame;
        ASSERT_TRUE(frame->CreateSample());
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (::IsWindow(handle))
            frame->DestroyWindow();
    }
    CDockBar* dockBar(UINT id) { return frame->GetDockBar(id); }

    // Nothing here deletes the frame. By the usual MFC rule a frame window deletes itself when it
    // is destroyed, so TearDown asks about the saved handle first and touches the object only
    // while its window lives. Each test has to store the handle for that.
    sample::SampleMainFrame* frame = nullptr;
    HWND handle = nullptr;
};

TEST_F(FrameState, LayoutComesBackAsTaken)
{
    handle = frame->m_hWnd;
    sample::InfoBar& bar = frame->infoBar;
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    CDockState state;
    frame->GetDockState(state);
    // Dock bars have entries of their own beside the control bars, so adding a bar to the sample
    // frame changes this number.
    ASSERT_EQ(state.m_arrBarInfo.GetSize(), 6);
    CControlBarInfo* left = nullptr;
    for (int i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
        if (state.m_arrBarInfo[i]->m_nBarID == AFX_IDW_DOCKBAR_LEFT)
            left = state.m_arrBarInfo[i];
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->m_bDockBar);
    // The list follows MFC's row format, where a zero id marks a row boundary: one docked bar
    // gives zero, its id, zero, which puts the id at index 1.
    ASSERT_EQ(left->m_arrBarID.GetSize(), 3);
    EXPECT_EQ(left->m_arrBarID[1], static_cast<UINT>(sample::IdInfoBar));

    // Side and visibility are both changed, so the restore has to undo each of them.
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->ShowControlBar(&bar, FALSE, FALSE);
    frame->SetDockState(state);
    EXPECT_EQ(bar.m_pDockBar, dockBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(dockBar(AFX_IDW_DOCKBAR_TOP)->GetDockedCount(), 0);

    // Floating: its tool frame comes back where it was.
    frame->FloatControlBar(&bar, CPoint(300, 260));
    ASSERT_TRUE(bar.IsFloating());
    CRect floating;
    bar.GetDockingFrame()->GetWindowRect(&floating);
    // The object still holds the left-docked layout. The new capture has to replace it for the bar
    // to come back floating.
    frame->GetDockState(state);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_FALSE(bar.IsFloating());
    frame->SetDockState(state);
    ASSERT_TRUE(bar.IsFloating());
    CRect restored;
    bar.GetDockingFrame()->GetWindowRect(&restored);
    EXPECT_EQ(restored.TopLeft(), floating.TopLeft());
}

TEST_F(FrameState, WindowCommandsAcceleratorsAndTheChildMenu)
{
    handle = frame->m_hWnd;
    HMENU frameMenu = ::CreateMenu();
    HMENU windowMenu = ::CreatePopupMenu();
    ::AppendMenuA(windowMenu, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
    ::AppendMenuA(frameMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
    frame->m_hMenuDefault = frameMenu;
    ::SetMenu(frame->m_hWnd, frameMenu);
    frame->RecalcLayout();

    CMDIChildWnd* alpha = frame->openChild("Alpha");
    CMDIChildWnd* beta = frame->openChild("Beta");
    HMENU childMenu = ::CreateMenu();
    ::AppendMenuA(childMenu, MF_STRING, 100, "&Edit");
    beta->m_hMenuShared = childMenu;
    frame->MDIActivate(beta);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), frameMenu);  // made before the child had its menu
    // The menus are exchanged when the active child changes, so beta has to be left and entered
    // again before its new menu shows.
    frame->MDIActivate(alpha);
    frame->MDIActivate(beta);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), childMenu);
    frame->MDIActivate(alpha);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), frameMenu);

    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    CRect mdiClient;
    ::GetClientRect(frame->m_hWndMDIClient, &mdiClient);  // tiled: no scroll bars
    CRect tiled;
    alpha->GetWindowRect(&tiled);
    // Horizontal tiling stacks the children, each as wide as the client area. Cascading makes them
    // narrower, so the width alone tells which command ran.
    EXPECT_EQ(tiled.Width(), mdiClient.Width());

    ACCEL accel{FVIRTKEY, VK_F5, ID_WINDOW_CASCADE};
    frame->m_hAccelTable = ::CreateAcceleratorTable(&accel, 1);
    MSG key{alpha->GetActiveView()->m_hWnd, WM_KEYDOWN, VK_F5, 0x003F0001, 0, {}};
    // The walk goes from the view's window up through its parents to the frame, whose table turns
    // F5 into the cascade command. Translation sends the command at once, so the new width can be
    // read without a message loop.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &key));
    CRect cascaded;
    alpha->GetWindowRect(&cascaded);
    EXPECT_LT(cascaded.Width(), mdiClient.Width());
    ::DestroyAcceleratorTable(frame->m_hAccelTable);
    frame->m_hAccelTable = nullptr;

    // Command updates: the window commands are enabled while a child exists.
    struct Probe : CCmdUI
    {
        // BOOL is an int, so -1 stays distinct from both answers and shows that Enable was not
        // called.
        BOOL enabled = -1;
        void Enable(BOOL bOn) override { enabled = bOn; }
    } probe;
    probe.m_nID = ID_WINDOW_CASCADE;
    // FALSE turns off the automatic disabling of commands without a handler, so the result comes
    // from a handler's own call.
    probe.DoUpdate(frame, FALSE);
    EXPECT_EQ(probe.enabled, TRUE);
}

} // namespace
