// The control's mouse, driven by posted messages: the click walk through stacked entries, the
// modifiers, the dead zone of a move, resizing every selected entry through one handle, the
// rubber band, automatic scrolling with the grid, and an item that holds the mouse.
#include "GraphWindowFixture.h"

#include <algorithm>

namespace {

TEST_F(GraphWindow, PlainClicksWalkThroughAStack)
{
    auto b = node(20, 20, 60, 40), a = node(30, 30, 60, 40); // a is on top: first in the hit list
    CPoint both = client(50, 50);
    click(both);
    EXPECT_TRUE(selected(a));
    EXPECT_FALSE(selected(b));
    EXPECT_EQ(EntryRef(a), grabbed());
    EXPECT_EQ(EntryRef(a), control().getFocusEntry());
    click(both);
    EXPECT_TRUE(selected(b));
    EXPECT_FALSE(selected(a));
    click(both);
    EXPECT_TRUE(selected(a));
    EXPECT_FALSE(selected(b));
    EXPECT_EQ(1u, control().getSelectedEntryCount());
    // Shift adds the next one; the release applies the rules to the selection again, which
    // moves the grab on to the other selected entry.
    click(both, MK_SHIFT);
    EXPECT_TRUE(selected(a) && selected(b));
    EXPECT_EQ(EntryRef(a), grabbed());
    // The controller hears every press, release and click first.
    ASSERT_EQ(12u, controller->calls.lines.size());
    EXPECT_EQ((std::vector<std::string>{"down", "up", "clicked"}),
              std::vector<std::string>(controller->calls.lines.begin(), controller->calls.lines.begin() + 3));
}

TEST_F(GraphWindow, AClickOnEmptySpaceClearsTheSelection)
{
    auto a = node(20, 20, 40, 40), b = node(100, 20, 40, 40);
    click(client(30, 30));
    click(client(110, 30), MK_SHIFT);
    EXPECT_EQ(2u, control().getSelectedEntryCount());
    press(client(300, 200));
    EXPECT_EQ(0u, control().getSelectedEntryCount());
    release(client(300, 200), MK_CONTROL); // cleared at the press, stays cleared
    EXPECT_EQ(0u, control().getSelectedEntryCount());
    EXPECT_FALSE(grabbed());
    pump();
    EXPECT_GE(controller->selectionReports, 2);
}

TEST_F(GraphWindow, ControlTakesTheGrabbedEntryOutOfTheSelection)
{
    auto a = node(20, 20, 40, 40), b = node(100, 20, 40, 40);
    click(client(30, 30));
    click(client(110, 30), MK_SHIFT); // b grabbed, both selected
    // Ctrl on b, the only selected entry under the pointer: b leaves, the nearest other is grabbed.
    press(client(110, 30), MK_CONTROL);
    EXPECT_FALSE(selected(b));
    EXPECT_EQ(EntryRef(a), grabbed());
    // Ctrl still down at the release: the release rules take a out as well.
    release(client(110, 30), MK_CONTROL);
    EXPECT_FALSE(selected(a));
    EXPECT_FALSE(grabbed());
}

TEST_F(GraphWindow, AMoveWaitsForThePointerToLeaveTheDeadZone)
{
    auto a = node(50, 50, 60, 40);
    CPoint at = client(70, 70);
    click(at);
    ASSERT_TRUE(selected(a));
    press(at);
    moveTo(CPoint(at.x + 4, at.y + 2)); // inside (-5, -3, 5, 3)
    EXPECT_EQ(CPoint(50, 50), entry(a)->getPlace());
    moveTo(CPoint(at.x + 10, at.y)); // from the press point
    EXPECT_EQ(CPoint(60, 50), entry(a)->getPlace());
    moveTo(CPoint(at.x + 15, at.y - 4)); // from the previous point
    EXPECT_EQ(CPoint(65, 46), entry(a)->getPlace());
    EXPECT_TRUE(a->calls.has("move by 5,-4 state 11")); // selected, focused, moving
    release(CPoint(at.x + 15, at.y - 4));
    EXPECT_TRUE(a->calls.has("move by 0,0 state 3")); // the end of the move, still selected and focused
    EXPECT_EQ(CPoint(65, 46), a->place);
}

TEST_F(GraphWindow, OneHandleResizesEverySelectedEntryAlike)
{
    auto a = node(100, 100, 60, 40), b = node(200, 100, 50, 50);
    click(client(220, 120));
    // Shift on a's top-left handle (the outer rectangle's corner): a joins and is grabbed.
    CPoint handle = client(99, 99);
    click(handle, MK_SHIFT);
    ASSERT_TRUE(selected(a) && selected(b));
    ASSERT_EQ(EntryRef(a), grabbed());
    press(handle);
    moveTo(CPoint(handle.x - 10, handle.y - 5));
    moveTo(CPoint(handle.x - 16, handle.y - 5));
    release(CPoint(handle.x - 16, handle.y - 5));
    EXPECT_EQ(CRect(84, 95, 159, 139), rectOf(a));
    EXPECT_EQ(CRect(184, 95, 249, 149), rectOf(b));
    EXPECT_TRUE(a->calls.has("resize by 0,0 0,0 state 3")); // the end of the resize
    EXPECT_TRUE(b->calls.has("resize by -6,0 6,0 state 5")); // the second step: from the first one's point
}

TEST_F(GraphWindow, TheRubberBandSelectsWhatLiesStrictlyInside)
{
    auto inside = node(40, 40, 30, 30), across = node(100, 40, 60, 30), outside = node(250, 40, 20, 20);
    press(client(20, 20));
    EXPECT_TRUE(view().isMouseTracking());
    moveTo(client(130, 90));
    EXPECT_TRUE(view().isRubberBandShown());
    EXPECT_TRUE(selected(inside));
    EXPECT_FALSE(selected(across));
    EXPECT_FALSE(selected(outside));
    EXPECT_EQ(EntryRef(inside), grabbed());
    release(client(130, 90));
    EXPECT_FALSE(view().isRubberBandShown());
    EXPECT_TRUE(selected(inside));
    EXPECT_EQ(1u, control().getSelectedEntryCount());
}

TEST_F(GraphWindow, DraggingPastTheEdgeScrollsAGridStepPerTick)
{
    control().setGrid(true, 0, 64, 64, RGB(220, 220, 220), false);
    auto a = node(100, 60, 40, 40), distant = node(2000, 0, 10, 10);
    repaintNow();
    ASSERT_TRUE(view().isHorzScrollShown());
    CPoint at = client(110, 70);
    click(at);
    press(at);
    moveTo(CPoint(at.x + 8, at.y)); // first step: out of the dead zone
    long left = entry(a)->getPlace().x;
    CPoint beyond(view().getClientRect().Width() + 20, at.y);
    PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(beyond.x, beyond.y)); // beyond the right edge
    ASSERT_TRUE(pumpUntil([&] { return view().getScrollPos().x >= 64; }));
    // Released at once: each tick scrolled 64 lines and moved the selection 64 units.
    PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(beyond.x, beyond.y));
    ASSERT_TRUE(pumpUntil([&] { return !imp().drag().moveArmed; }));
    long scrolled = view().getScrollPos().x;
    EXPECT_EQ(0, scrolled % 64);
    EXPECT_EQ(left + scrolled, entry(a)->getPlace().x);
    long after = entry(a)->getPlace().x;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 120, QS_ALLINPUT);
    pump();
    EXPECT_EQ(after, entry(a)->getPlace().x); // the release stopped the timer
}

TEST_F(GraphWindow, AnItemHoldingTheMouseGetsEveryButtonAndMove)
{
    auto a = node(50, 50, 40, 40);
    control().enableMouseCapture(true, a, {}, true);
    press(client(60, 65));
    moveTo(client(300, 200));
    release(client(300, 200));
    EXPECT_TRUE(a->calls.has("down 10,15"));
    EXPECT_TRUE(a->calls.has("move 250,150"));
    EXPECT_EQ("up 250,150", a->calls.last());
    // The controller hears the release and the click before the holder.
    ASSERT_GE(controller->calls.lines.size(), 3u);
    EXPECT_EQ("clicked", controller->calls.last());
    EXPECT_EQ(0u, control().getSelectedEntryCount());
    // Asking for an item the control does not hold changes nothing.
    control().enableMouseCapture(false, {}, {}, true);
    control().enableMouseCapture(true, ztk::auto_ptr<IEntry>(new fake::Node(0, 0, 1, 1)), {}, true);
    click(client(60, 65));
    EXPECT_TRUE(selected(a));
}

TEST_F(GraphWindow, LeavingTheDrawingAreaSendsNoLeave)
{
    RulerSettings settings;
    control().showRulers(true, &settings, &settings);
    auto a = node(20, 20, 40, 40);
    auto enters = [&] { return std::count(a->calls.lines.begin(), a->calls.lines.end(), "enter"); };
    moveTo(client(30, 30), 0);
    EXPECT_EQ(1, enters());
    EXPECT_EQ("move 10,10", a->calls.last());
    moveTo(CPoint(5, 60), 0); // the left ruler
    EXPECT_FALSE(a->calls.has("leave"));
    moveTo(client(30, 30), 0);
    EXPECT_EQ(2, enters());
    moveTo(client(150, 150), 0);
    EXPECT_EQ("leave", a->calls.last());
}

TEST_F(GraphWindow, ASelectedConnectionIsMovedByItsLine)
{
    auto wire = line({CPoint(20, 100), CPoint(200, 100)});
    click(client(100, 100));
    ASSERT_EQ(1u, control().getSelectedConnectionCount());
    // The click's cursor choice: a selected free connection moves.
    EXPECT_EQ(CursorConnectionMove, imp().pointer().cursor.state);
    press(client(100, 100));
    moveTo(client(100, 103));
    moveTo(client(110, 120));
    release(client(110, 120));
    // Each step by its travel from the previous point: no dead zone for a connection.
    EXPECT_TRUE(wire->calls.has("shift 0,3"));
    EXPECT_TRUE(wire->calls.has("shift 10,17"));
}

} // namespace
