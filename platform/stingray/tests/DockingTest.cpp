// The docking kit under Xvfb, driven by posted and sent messages: two bars docked left and
// right around the view, a double click that floats a bar and a second that docks it back, the
// gripper's close button, a drag onto the top edge, the extended dock sharing a row; free bar ids.
// A screenshot of the sample frame is kept under build/artifacts.
#include "sample/KitFrame.h"
#include "KitTesting.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using kittest::pumpMessages;
using kittest::pointParam;

using kitsample::KitFrame;

// Goes through screen coordinates, so the child need not be a direct child of the window it is
// measured against. The tests also pass a bar as the frame to place its list or view.
CRect rectInClient(CWnd& frame, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    frame.ScreenToClient(&rect);
    return rect;
}

// The least a view needs to be created from its runtime class through a creation context. CView
// leaves OnDraw pure virtual, hence the empty body.
class NoteView : public CView
{
    DECLARE_DYNCREATE(NoteView)
public:
    void OnDraw(CDC*) override {}
};

IMPLEMENT_DYNCREATE(NoteView, CView)

class KitDocking : public ::testing::Test
{
protected:
    // The client area is measured last, once the frame has been laid out and shown. The tests
    // compare against this one copy, so they must not resize the frame.
    void SetUp() override
    {
        frame = new KitFrame;
        ASSERT_TRUE(frame->CreateSample());
        frame->InitialUpdateFrame(nullptr, TRUE);
        frame->UpdateWindow();
        frame->GetClientRect(&client);
    }
    void TearDown() override
    {
        // Runs even when SetUp stopped early, so both the pointer and the window are checked.
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();  // the frame deletes itself
    }
    CRect viewRect() { return rectInClient(*frame, frame->GetActiveView()->m_hWnd); }
    CRect barRect(CControlBar& bar) { return rectInClient(*frame, bar.m_hWnd); }

    KitFrame* frame = nullptr;
    CRect client;
};

TEST_F(KitDocking, TwoBarsDockLeftAndRightAroundTheView)
{
    // Each bar is 160 wide and runs the full height; the view gets what is left. In a client area
    // 800 wide, the output bar covers 640 to 800 and the view 160 to 640.
    EXPECT_EQ(barRect(frame->projectBar), CRect(0, 0, 160, client.bottom));
    EXPECT_EQ(barRect(frame->outputBar), CRect(client.right - 160, 0, client.right, client.bottom));
    EXPECT_EQ(viewRect(), CRect(160, 0, client.right - 160, client.bottom));

    // The cast proves that the frame made the kit's own dock bar, whose row array is examined
    // next.
    auto* left = dynamic_cast<SECDockBar*>(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->m_arrBars.GetSize(), 3);  // row end, the bar, row end
    EXPECT_EQ(left->m_arrBars[1], &frame->projectBar);
    EXPECT_TRUE(frame->projectBar.GetBarStyle() & CBRS_ALIGN_LEFT);

    // Docked at a side, the gripper runs along the top; the list fills the rest.
    CRect inside;
    frame->projectBar.GetInsideRect(inside);
    CRect strip = frame->projectBar.gripperPartRect(SECControlBar::partGripper);
    EXPECT_EQ(strip.Height(), SECControlBar::gripperSize);
    EXPECT_EQ(inside.top, strip.bottom);
    EXPECT_EQ(inside.left, strip.left);
    CRect list = rectInClient(frame->projectBar, frame->projectBar.list.m_hWnd);
    EXPECT_EQ(list, inside);
    EXPECT_EQ(frame->projectBar.gripperHit(CPoint(80, 5)), SECControlBar::partGripper);
    // The close button is a part of its own: its centre reports partClose, not partGripper.
    EXPECT_EQ(frame->projectBar.gripperHit(frame->projectBar.gripperPartRect(SECControlBar::partClose).CenterPoint()),
              SECControlBar::partClose);

    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray_two_bars").empty());
}

TEST_F(KitDocking, DoubleClickFloatsTheBarAndASecondDocksItBack)
{
    SECControlBar& bar = frame->projectBar;
    CRect docked = barRect(bar);
    // SendMessage returns only after the bar has handled the double click, so the result can be
    // checked without pumping.
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, pointParam(CPoint(60, 6)));
    ASSERT_TRUE(bar.IsFloating());
    CFrameWnd* mini = bar.GetDockingFrame();
    ASSERT_NE(mini, frame);
    // The handle is kept because the frame object will be gone by the time its window is checked.
    HWND miniHandle = mini->m_hWnd;
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_TRUE(mini->GetExStyle() & WS_EX_TOOLWINDOW);
    // An owned window stays above its owner and is hidden when the owner is minimized.
    EXPECT_EQ(::GetWindow(miniHandle, GW_OWNER), frame->m_hWnd);
    CRect floating;
    bar.GetClientRect(&floating);
    EXPECT_EQ(floating.Size(), bar.m_szFloat);
    EXPECT_EQ(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)->GetDockedCount(), 0);
    // With the left dock bar empty, its 160 pixels go to the view.
    EXPECT_EQ(viewRect().left, 0);
    CString caption;
    mini->GetWindowText(caption);
    EXPECT_STREQ(caption, "Project");

    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, pointParam(CPoint(5, 5)));
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(barRect(bar), docked);
    EXPECT_EQ(viewRect().left, 160);
    // The tool frame goes away through the message queue, so it has to be pumped before the handle
    // is tested.
    pumpMessages();
    EXPECT_FALSE(::IsWindow(miniHandle));  // the empty tool frame closed itself

    // The double click on a floating frame's caption docks the bar back too.
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, pointParam(CPoint(60, 6)));
    ASSERT_TRUE(bar.IsFloating());
    // Sent to the tool frame and not to the bar, so this covers a second route to the same
    // docking.
    bar.GetDockingFrame()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(barRect(bar), docked);
}

TEST_F(KitDocking, AFloatingFramesCloseBoxHidesItsBar)
{
    SECControlBar& bar = frame->outputBar;
    frame->FloatControlBar(&bar, CPoint(200, 150));
    ASSERT_TRUE(bar.IsFloating());
    CFrameWnd* mini = bar.GetDockingFrame();
    // Closing hides the tool frame and leaves it alive, which is why the mini pointer can still be
    // used below.
    mini->SendMessage(WM_CLOSE);
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_FALSE(mini->IsWindowVisible());
    EXPECT_TRUE(bar.IsFloating());  // hidden where it floats
    // Showing the bar brings its tool frame back with it; the test never shows the frame itself.
    frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_TRUE(bar.IsWindowVisible());
    // The visible bar still floats, so the view keeps the whole right side.
    EXPECT_EQ(viewRect().right, client.right);
}

TEST_F(KitDocking, GripperCloseButtonHidesTheBar)
{
    SECControlBar& bar = frame->outputBar;
    CRect close = bar.gripperPartRect(SECControlBar::partClose);
    ASSERT_FALSE(close.IsRectEmpty());
    // Press and release are both queued before pumping, so the release is already waiting when the
    // press is handled.
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(close.CenterPoint()));
    bar.PostMessage(WM_LBUTTONUP, 0, pointParam(close.CenterPoint()));
    pumpMessages();
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_EQ(viewRect().right, client.right);

    frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(bar.IsWindowVisible());
    // The bar returns to the same edge at its old width, as it was hidden and not undocked.
    EXPECT_EQ(viewRect().right, client.right - 160);
}

TEST_F(KitDocking, DraggingOntoTheTopEdgeDocksThere)
{
    SECControlBar& bar = frame->outputBar;
    CPoint grip(40, 6);
    // The middle of the frame, 4 pixels below its top edge, which is near enough to dock there.
    CPoint target(client.Width() / 2, 4);
    frame->ClientToScreen(&target);
    // Mouse messages carry points relative to the window that gets them, so the target goes from
    // the frame to the screen and then to the bar. With a client 800 wide and the bar starting at
    // 640, x = 400 becomes -240; the 16-bit halves of the parameter hold such negative values as
    // signed numbers.
    bar.ScreenToClient(&target);
    // The whole drag is queued before the first message is handled, so the move and the release
    // are there when the press is processed.
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(grip));
    bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(target));
    bar.PostMessage(WM_LBUTTONUP, 0, pointParam(target));
    pumpMessages();

    EXPECT_EQ(bar.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_TOP));
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_ALIGN_TOP);
    EXPECT_EQ(frame->GetDockBar(AFX_IDW_DOCKBAR_RIGHT)->GetDockedCount(), 0);
    // It spans the top (a kit bar shares its row), as thick as its horizontal size.
    EXPECT_EQ(barRect(bar), CRect(0, 0, client.right, bar.m_szDockHorz.cy));
    // The top bar takes the full width, and the project bar keeps its 160 on the left below it.
    EXPECT_EQ(viewRect(), CRect(160, bar.m_szDockHorz.cy, client.right, client.bottom));
    // Docked at the top, the gripper is a strip on the left.
    CRect inside;
    bar.GetInsideRect(inside);
    CRect strip = bar.gripperPartRect(SECControlBar::partGripper);
    EXPECT_EQ(strip.Width(), SECControlBar::gripperSize);
    EXPECT_EQ(inside.left, strip.right);
}

TEST_F(KitDocking, DroppedAwayFromTheEdgesTheBarFloatsThere)
{
    SECControlBar& bar = frame->projectBar;
    CPoint grip(60, 6);
    // The centre of the client area, away from every edge, so no dock bar claims the drop.
    CPoint target(client.Width() / 2, client.Height() / 2);
    frame->ClientToScreen(&target);
    CPoint gripScreen = grip;
    // Converted before the drag, because the bar's own coordinates change once it moves.
    bar.ClientToScreen(&gripScreen);
    CRect before;
    bar.GetWindowRect(&before);
    CPoint targetInBar = target;
    bar.ScreenToClient(&targetInBar);
    bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(grip));
    bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(targetInBar));
    bar.PostMessage(WM_LBUTTONUP, 0, pointParam(targetInBar));
    pumpMessages();
    ASSERT_TRUE(bar.IsFloating());
    // The corner should move by exactly the mouse's travel. Grabbed at screen (160,106) and
    // dropped at (400,300), the bar's old corner shifts by (240,194).
    CRect mini;
    bar.GetDockingFrame()->GetWindowRect(&mini);
    // The tool frame's corner went where the bar's corner was dragged.
    EXPECT_EQ(mini.TopLeft(), before.TopLeft() + (target - gripScreen));
    EXPECT_EQ(viewRect().left, 0);

    // Escape during a drag leaves the bar where it is.
    CRect dockedOutput = barRect(frame->outputBar);
    frame->outputBar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(grip));
    // This point is 200 pixels left of the bar, over the view. No release is posted: Escape alone
    // has to end the drag.
    frame->outputBar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(CPoint(-200, 100)));
    frame->outputBar.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    pumpMessages();
    EXPECT_FALSE(frame->outputBar.IsFloating());
    EXPECT_EQ(barRect(frame->outputBar), dockedOutput);
}

// Checks both directions: a record filled from the bar describes it as created, and an edited
// record given back changes the bar.
TEST_F(KitDocking, KitRecordsCarryTheBarsSizes)
{
    SECControlBarInfo info;
    frame->projectBar.GetBarInfo(&info);
    EXPECT_EQ(info.m_nBarID, static_cast<UINT>(kitsample::IdProjectBar));
    EXPECT_EQ(info.m_szDockVert, CSize(160, 200));
    EXPECT_EQ(info.m_dwExStyle, static_cast<DWORD>(SECBAR_EX_STANDARD));
    EXPECT_TRUE(info.m_bVisible);
    EXPECT_TRUE(info.m_bDocking);
    // The bar has been docked since it was created and has no earlier dock to remember, so the id
    // is 0.
    EXPECT_EQ(info.m_uMRUDockID, 0u);

    info.m_szDockVert = CSize(220, 200);
    info.m_fPctWidth = -0.5f;  // out of range: no share
    frame->projectBar.SetBarInfo(&info, frame);
    // The new width shows in the window only after a layout pass.
    frame->RecalcLayout();
    EXPECT_EQ(barRect(frame->projectBar).Width(), 220);
    EXPECT_EQ(frame->projectBar.m_fPctWidth, 0.0f);
}

TEST_F(KitDocking, ExtendedDockSharesARowByWidth)
{
    // Puts the output bar second in the project bar's row with a share of 3. The project bar is
    // left with one part in four: of a height of 400 it gets 100 and the output bar 300.
    frame->DockControlBarEx(&frame->outputBar, AFX_IDW_DOCKBAR_LEFT, 1, 0, 3.0f, 160);
    auto* left = dynamic_cast<SECDockBar*>(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
    // Row end, project bar, output bar, row end: one row holding both bars.
    ASSERT_EQ(left->m_arrBars.GetSize(), 4);
    EXPECT_EQ(left->m_arrBars[1], &frame->projectBar);
    EXPECT_EQ(left->m_arrBars[2], &frame->outputBar);
    EXPECT_EQ(frame->GetDockBar(AFX_IDW_DOCKBAR_RIGHT)->GetDockedCount(), 0);
    CRect project = barRect(frame->projectBar);
    CRect output = barRect(frame->outputBar);
    EXPECT_EQ(project.Height(), client.Height() / 4);
    EXPECT_EQ(output.top, project.bottom);
    // The last bar ends flush with the client area, so any rounding of the shares leaves no gap at
    // the bottom.
    EXPECT_EQ(output.bottom, client.bottom);
    EXPECT_EQ(output.Width(), 160);

    // The expand button gives the bar nearly all of the row.
    CRect expand = frame->projectBar.gripperPartRect(SECControlBar::partExpand);
    // The press alone expands the bar; unlike the close button's test, this one sends no release.
    frame->projectBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(expand.CenterPoint()));
    EXPECT_TRUE(frame->projectBar.IsExpanded());
    EXPECT_GT(barRect(frame->projectBar).Height(), client.Height() * 9 / 10);

    // Cleared by hand, so that finding it set afterwards proves that the insertion marks the
    // layout as changed.
    left->m_bLayoutDirty = FALSE;
    // The array has four entries, so position 99 becomes 4, and the position used is returned.
    EXPECT_EQ(left->InsertRowBar(99, &frame->outputBar), 4);  // clamped to the end
    EXPECT_TRUE(left->m_bLayoutDirty);
    // Takes the extra entry out again, so the output bar is not listed twice when the frame is
    // torn down.
    left->m_arrBars.RemoveAt(4);
}

// The search starts at the given id and moves up to the first one that no child window of the
// frame uses.
TEST(KitBarIds, GetUniqueBarIDSkipsUsedIds)
{
    auto* frame = new SECFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Ids", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    SECControlBar first, second, fourth;
    ASSERT_TRUE(first.Create(frame, "1000", WS_CHILD, SECBAR_EX_STANDARD, 1000));
    ASSERT_TRUE(second.Create(frame, "1001", WS_CHILD, SECBAR_EX_STANDARD, 1001));
    ASSERT_TRUE(fourth.Create(frame, "1003", WS_CHILD, SECBAR_EX_STANDARD, 1003));
    // A plain window that is no control bar, to show that its id counts as used too.
    HWND other = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, frame->m_hWnd,
                                   reinterpret_cast<HMENU>(1004), nullptr, nullptr);

    struct Case
    {
        UINT start;
        UINT expected;
    };
    // With 1000, 1001, 1003 and 1004 taken, a search from 1000 ends at 1002 and one from 1003 at
    // 1005. A free start, such as 999 or 1002, is returned unchanged.
    for (Case c : {Case{1000, 1002}, Case{1002, 1002}, Case{1003, 1005}, Case{999, 999}})
        EXPECT_EQ(SECControlBar::GetUniqueBarID(frame, c.start), c.expected) << c.start;
    first.DestroyWindow();
    EXPECT_EQ(SECControlBar::GetUniqueBarID(frame, 1000), 1000u);  // free again
    ::DestroyWindow(other);
    frame->DestroyWindow();
}

TEST(KitFrames, DockBarsAreTheKitsAndTheManagerSlotStartsEmpty)
{
    auto* frame = new SECMDIFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "MDI", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    EXPECT_EQ(frame->GetControlBarManager(), nullptr);
    // The frame is given the address of a local object, which stays alive until after the frame's
    // window is destroyed at the end of the test.
    SECControlBarManager manager(frame);
    frame->SetControlBarManager(&manager);
    EXPECT_EQ(frame->GetControlBarManager(), &manager);
    // No type given means no extra record, reported as null.
    EXPECT_EQ(manager.CreateControlBarInfoEx(nullptr), nullptr);
    // Only two sides are enabled, so the lookup for the top dock bar must give null.
    frame->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM);
    EXPECT_NE(dynamic_cast<SECDockBar*>(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)), nullptr);
    EXPECT_NE(dynamic_cast<SECDockBar*>(frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM)), nullptr);
    EXPECT_EQ(frame->GetDockBar(AFX_IDW_DOCKBAR_TOP), nullptr);

    // An MFC bar and a kit bar share the bottom row: the fixed one keeps its length.
    SECControlBar kitBar;
    ASSERT_TRUE(kitBar.Create(frame, "Kit", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, SECBAR_EX_STANDARD, 2000));
    struct FixedBar : CControlBar
    {
        BOOL make(CWnd* parent)
        {
            // make goes straight to CWnd::Create, so the size and the bar style are set by hand
            // beforehand.
            m_sizeDefault = CSize(50, 30);
            m_dwStyle = CBRS_BOTTOM;
            return CWnd::Create(AfxRegisterWndClass(0), "Fixed", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 2001);
        }
    } fixedBar;
    ASSERT_TRUE(fixedBar.make(frame));
    kitBar.EnableDocking(CBRS_ALIGN_ANY);
    fixedBar.EnableDocking(CBRS_ALIGN_ANY);
    // A kit bar with a creation context hosts a view of its class, inside the gripper.
    SECControlBar viewBar;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(NoteView);
    // The bar is given a view class and no window of its own to hold. Its vertical docked size is
    // taken from the creation rectangle, 120 by 100.
    ASSERT_TRUE(viewBar.Create(nullptr, "Views", 2002, WS_CHILD | WS_VISIBLE | CBRS_LEFT, SECBAR_EX_STANDARD,
                               CRect(0, 0, 120, 100), frame, &context));
    // The view is found by the id of a frame's first pane. The permanent map returns a pointer
    // only for a window with a C++ object attached, so a bare window would fail the check below.
    auto* view = dynamic_cast<NoteView*>(CWnd::FromHandlePermanent(::GetDlgItem(viewBar.m_hWnd, AFX_IDW_PANE_FIRST)));
    ASSERT_NE(view, nullptr);
    CRect inside;
    viewBar.GetInsideRect(inside);
    EXPECT_EQ(rectInClient(viewBar, view->m_hWnd), inside);
    EXPECT_EQ(viewBar.m_szDockVert, CSize(120, 100));

    // Both bars go to row 0, the kit bar at position 0 and the fixed bar at position 1, with a row
    // height of 40.
    frame->DockControlBarEx(&kitBar, AFX_IDW_DOCKBAR_BOTTOM, 0, 0, 1.0f, 40);
    frame->DockControlBarEx(&fixedBar, AFX_IDW_DOCKBAR_BOTTOM, 1, 0, 1.0f, 40);
    CRect client, kit, fixed;
    frame->GetClientRect(&client);
    kit = rectInClient(*frame, kitBar.m_hWnd);
    fixed = rectInClient(*frame, fixedBar.m_hWnd);
    // The fixed bar's 50 is taken off first and the kit bar gets the rest: 240 of a client area
    // 290 wide. Equal shares of 1.0 do not split the row in half here.
    EXPECT_EQ(kit, CRect(0, client.bottom - 40, client.right - 50, client.bottom));
    EXPECT_EQ(fixed, CRect(client.right - 50, client.bottom - 40, client.right, client.bottom));  // as thick as its row
    // Destroys the child windows while the bars declared on the stack still exist.
    frame->DestroyWindow();
}

} // namespace
