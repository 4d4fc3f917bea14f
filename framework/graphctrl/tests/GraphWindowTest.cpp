// The control window under Xvfb: painting at a zoom, coalesced reports, grid and extent
// settings, the order of stacked entries, rebuilding from the controller, the tooltip, and a
// screenshot of a whole diagram.
#include "GraphWindowFixture.h"

#include <commctrl.h>

#include "Screenshot.h"
#include "zfw/graph/TCToolTip.h"

namespace {

TEST_F(GraphWindow, PaintsAnEntryAtItsZoom)
{
    auto a = node(10, 10, 30, 20);
    repaintNow();
    EXPECT_EQ(a->colour, pixel(10, 10));
    EXPECT_EQ(a->colour, pixel(39, 29));
    EXPECT_EQ(RGB(255, 255, 255), pixel(40, 29));
    control().setZoom(50);
    pump();
    // (10, 10) of size (30, 20) at 50 %: from (5, 5) to (19, 14).
    EXPECT_EQ(a->colour, pixel(5, 5));
    EXPECT_EQ(a->colour, pixel(19, 14));
    EXPECT_EQ(RGB(255, 255, 255), pixel(4, 5));
    EXPECT_EQ(RGB(255, 255, 255), pixel(20, 14));
    EXPECT_EQ(RGB(255, 255, 255), pixel(19, 15));
    // Points left of and above the scroll origin convert both ways with their sign.
    EXPECT_EQ(CPoint(-20, -6), control().clientToDoc(-10, -3));
    EXPECT_EQ(CPoint(-10, -3), control().docToClient(-20, -6));
}

TEST_F(GraphWindow, ZoomZeroOrUnchangedPostsNothing)
{
    const UINT repaint = RegisterWindowMessageA("WM_GRAPH_CTRL_REPAINT");
    MSG msg;
    control().setZoom(0);
    control().setZoom(100);
    EXPECT_FALSE(PeekMessageA(&msg, hwnd(), repaint, repaint, PM_NOREMOVE));
    control().setZoom(200);
    control().setZoom(300);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd(), repaint, repaint, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, hwnd(), repaint, repaint, PM_REMOVE)); // one per burst
    EXPECT_EQ(300u, view().getZoom());
}

TEST_F(GraphWindow, OneSelectionReportPerBurst)
{
    auto a = node(0, 0, 20, 20), b = node(50, 0, 20, 20);
    imp().selectEntry(entry(a), false, false);
    imp().unselectEntry(entry(a), false);
    pump();
    EXPECT_EQ(0, controller->selectionReports); // the changes cancelled each other
    imp().selectEntry(entry(a), false, false);
    imp().selectEntry(entry(b), true, false);
    imp().clearSelection(false);
    imp().selectEntry(entry(b), false, false);
    pump();
    EXPECT_EQ(1, controller->selectionReports);
    std::list<EntryRef> selection;
    control().getEntrySelection(selection);
    EXPECT_EQ((std::list<EntryRef>{b}), selection);
    EXPECT_EQ(1u, control().getSelectedEntryCount());
}

// A change made while no window exists does not stop later reports.
TEST(GraphWindowless, ASelectionBeforeTheWindowExistsIsReportedLater)
{
    auto controller = std::make_unique<RecordingController>();
    GraphCtrl& control = controller->getGraphCtrl();
    auto& imp = dynamic_cast<GraphCtrlImp&>(*control.getWnd());
    ztk::auto_ptr<fake::Node> a(new fake::Node(0, 0, 20, 20)), b(new fake::Node(40, 0, 20, 20));
    control.addEntry(a, {}, {}, true);
    control.addEntry(b, {}, {}, true);
    imp.selectEntry(imp.model().findEntry(a), false, false);
    ASSERT_TRUE(control.create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &host(), 7));
    pump();
    EXPECT_EQ(0, controller->selectionReports);
    imp.selectEntry(imp.model().findEntry(b), true, false);
    pump();
    EXPECT_EQ(1, controller->selectionReports);
    controller.reset();
    pump();
}

TEST_F(GraphWindow, GridOffKeepsItsSettings)
{
    control().setGrid(true, 0, 32, 32, RGB(200, 0, 0), false);
    control().setGrid(false, 2, 10, 10, RGB(0, 0, 200), true);
    const GridSettings& grid = imp().gridSettings();
    EXPECT_EQ(0, grid.shown);
    EXPECT_EQ(0, grid.style);
    EXPECT_EQ(32, grid.baseStepX);
    EXPECT_EQ(RGB(200, 0, 0), grid.colour);
    EXPECT_EQ(0, grid.overEntries);
    repaintNow();
    EXPECT_EQ(RGB(255, 255, 255), pixel(32, 10));
    control().setGrid(true, 0, 32, 32, RGB(200, 0, 0), false);
    pump();
    EXPECT_EQ(RGB(200, 0, 0), pixel(32, 10)); // lines every 32 units
    EXPECT_EQ(RGB(200, 0, 0), pixel(10, 64));
    EXPECT_EQ(RGB(255, 255, 255), pixel(31, 10));
    control().setZoom(50);
    control().setGrid(true, 3, 32, 32, RGB(200, 0, 0), false); // style 3 draws nothing
    pump();
    EXPECT_EQ(16, imp().gridSettings().stepX);
    EXPECT_EQ(RGB(255, 255, 255), pixel(16, 10));
}

TEST_F(GraphWindow, TheExtentFollowsTheLargestEdges)
{
    auto a = node(0, 0, 100, 50), wide = node(0, 0, 300, 60);
    EXPECT_EQ(CSize(299, 59), view().getDocumentExtent());
    control().removeEntry(wide, false);
    EXPECT_EQ(CSize(99, 49), view().getDocumentExtent());
    auto c = node(100, 0, 100, 10), d = node(150, 20, 50, 10); // both end at 199
    control().removeEntry(c, false);
    EXPECT_EQ(199, view().getDocumentExtent().cx);
    EXPECT_EQ(49, view().getDocumentExtent().cy);
    // A document wider than the view brings the bar; once it fits, the position goes to 0.
    auto distant = node(900, 0, 10, 10);
    repaintNow();
    EXPECT_TRUE(view().isHorzScrollShown());
    imp().SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    pump();
    EXPECT_GT(view().getScrollPos().x, 0);
    EXPECT_EQ(view().getScrollPos().x, controller->lastHScroll);
    control().removeEntry(distant, false);
    repaintNow();
    EXPECT_FALSE(view().isHorzScrollShown());
    EXPECT_EQ(0, view().getScrollPos().x);
    // A page up from a position above the work height's lands on the range's start.
    auto tall = node(0, 900, 10, 10);
    repaintNow();
    for (int line = 0; line < 10; ++line)
        imp().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(10, view().getScrollPos().y);
    imp().SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(0, view().getScrollPos().y);
    control().removeEntry(tall, false);
    control().removeAll(true);
    EXPECT_EQ(CSize(0, 0), view().getDocumentExtent());
}

// With the cursor over the diagram, scroll messages are wheel lines: a page down moves one line,
// and a vertical line step scrolls sideways when only the horizontal bar is shown.
TEST_F(GraphWindow, ScrollMessagesOverTheDiagramAreWheelLines)
{
    auto distant = node(900, 0, 10, 10);
    repaintNow();
    ASSERT_TRUE(view().isHorzScrollShown());
    ASSERT_FALSE(view().isVertScrollShown());
    POINT over{100, 100};
    ClientToScreen(hwnd(), &over);
    SetCursorPos(over.x, over.y);
    imp().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(1, view().getScrollPos().x);
    auto tall = node(0, 900, 10, 10);
    repaintNow();
    ASSERT_TRUE(view().isVertScrollShown());
    imp().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(1, view().getScrollPos().y);
    imp().SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0); // sideways codes too: the vertical bar goes first
    EXPECT_EQ(2, view().getScrollPos().y);
    EXPECT_EQ(1, view().getScrollPos().x);
    SetCursorPos(1270, 1010);
    imp().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(2 + view().getWorkRect().Height(), view().getScrollPos().y);
}

TEST_F(GraphWindow, LaterTopEntriesArePaintedLastAndHitFirst)
{
    auto under = node(10, 10, 40, 40), over = node(30, 30, 40, 40);
    over->colour = RGB(0, 160, 0);
    repaintNow();
    EXPECT_EQ(over->colour, pixel(40, 40));
    EXPECT_EQ(under->colour, pixel(20, 20));
    std::list<EntryRef> entries;
    std::list<ConnectionRef> connections;
    control().getItemsAtPoint(CPoint(40, 40), entries, connections);
    EXPECT_EQ((std::list<EntryRef>{over, under}), entries);
    // An entry under a parent the control does not know is not added, nor painted.
    ztk::auto_ptr<fake::Node> stranger(new fake::Node(0, 0, 5, 5)), child(new fake::Node(1, 1, 2, 2));
    control().addEntry(child, stranger, {}, true);
    EXPECT_EQ(2u, imp().model().entryCount());
    EXPECT_EQ(0, child->draws);
}

TEST_F(GraphWindow, RebuildsFromTheController)
{
    ztk::auto_ptr<fake::Node> top(new fake::Node(10, 10, 100, 60)), kid(new fake::Node(20, 20, 20, 20));
    top->children.push_back(kid);
    controller->tops = {top};
    auto line = ztk::auto_ptr<fake::Line>(new fake::Line({CPoint(0, 0), CPoint(50, 0)}));
    controller->lines = {line};
    control().refreshAll();
    EXPECT_EQ(2u, imp().model().entryCount());
    EXPECT_EQ(1u, imp().model().connections().size());
    ASSERT_TRUE(entry(top));
    EXPECT_EQ(1u, entry(top)->children().size());
    // The entry's children change: re-read them.
    ztk::auto_ptr<fake::Node> second(new fake::Node(50, 20, 10, 10));
    top->children.push_back(second);
    top->place = CPoint(15, 10);
    control().refreshChangedItem(top);
    EXPECT_EQ(2u, entry(top)->children().size());
    EXPECT_EQ(CPoint(15, 10), entry(top)->getPlace());
    // With no entry the top list is read again; rebuilt entries start unselected.
    imp().selectEntry(entry(top), false, false);
    control().setFocusEntry(top);
    control().refreshChangedItem({});
    EXPECT_EQ(3u, imp().model().entryCount());
    EXPECT_EQ(0u, control().getSelectedEntryCount());
    EXPECT_FALSE(control().getFocusEntry());
    // Connection points: re-read, or set without asking.
    line->chain = {CPoint(0, 0), CPoint(0, 40), CPoint(60, 40)};
    control().refreshConnection(line);
    EXPECT_EQ(3u, imp().model().findConnection(line)->getPointCount());
    control().setConnectionPoints(line, {CPoint(1, 1), CPoint(9, 1)});
    EXPECT_EQ(2u, imp().model().findConnection(line)->getPointCount());
}

TEST_F(GraphWindow, RemovedEntriesLeaveTheFocusAndTheGrab)
{
    auto a = node(10, 10, 20, 20), b = node(50, 10, 20, 20);
    control().setFocusEntry(a);
    imp().setGrabbed(entry(a));
    ASSERT_EQ(1u, controller->focusChanges.size());
    control().removeEntry(a, true);
    EXPECT_FALSE(control().getFocusEntry());
    EXPECT_FALSE(control().getGrabbedEntry());
    ASSERT_EQ(2u, controller->focusChanges.size());
    EXPECT_EQ(EntryRef(a), controller->focusChanges.back().first);
}

TEST_F(GraphWindow, DestroyingWithAFocusedEntryReportsTheFocusGone)
{
    auto a = node(10, 10, 20, 20);
    control().setFocusEntry(a);
    // The creating controller destroys the control; another one hears the callbacks.
    auto witness = std::make_unique<RecordingController>();
    control().setController(witness.get());
    controller.reset();
    ASSERT_EQ(1u, witness->focusChanges.size());
    EXPECT_EQ(EntryRef(a), witness->focusChanges[0].first);
    EXPECT_FALSE(witness->focusChanges[0].second);
}

// A host that destroys its windows before the controller: the window's operations find no
// window and paint nowhere (not into the screen's context), and the controller still lets go.
TEST_F(GraphWindow, AControlWhoseWindowWentFirst)
{
    auto a = node(10, 10, 20, 20);
    control().setFocusEntry(a);
    repaintNow();
    panel.DestroyWindow();
    pump();
    ASSERT_EQ(nullptr, hwnd());
    int draws = a->draws;
    auto b = node(40, 40, 20, 20);
    control().setZoom(50);
    control().showToolTip(true, 10, 10, string(std::wstring(L"gone")));
    control().removeEntry(a, true);
    control().refreshAll();
    pump();
    EXPECT_EQ(draws, a->draws);
    EXPECT_EQ(0, b->draws);
    controller.reset();
}

TEST_F(GraphWindow, TheToolTipStandsAtTheDocumentPoint)
{
    auto a = node(30, 40, 60, 30);
    repaintNow();
    control().showToolTip(true, 40, 50, string(std::wstring(L"Chip 7")));
    pump();
    HWND tip = view().toolTip()->GetSafeHwnd();
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    CPoint expected = control().docToClient(40, 50);
    ::ClientToScreen(hwnd(), &expected);
    POINT placed{0, 0}; // the tip's client area starts at the point, inside its border
    ClientToScreen(tip, &placed);
    EXPECT_EQ(expected.x, placed.x);
    EXPECT_EQ(expected.y, placed.y);
    char text[64] = {};
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(tip);
    tool.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ("Chip 7", text);
    kvtest::takeScreenshot(host().GetSafeHwnd(), "graphctrl/tooltip");
    control().showToolTip(false, 0, 0, string());
    EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(tip); })) << "a hidden tip stands nowhere on screen";
}

TEST_F(GraphWindow, ScreenshotOfADiagram)
{
    RulerSettings top, left;
    control().showRulers(true, &top, &left);
    control().setGrid(true, 2, 32, 32, RGB(120, 120, 120), false);
    auto chipA = node(40, 40, 120, 70), chipB = node(240, 150, 100, 80), chipC = node(60, 200, 90, 50);
    chipA->framed = chipB->framed = chipC->framed = true;
    chipB->colour = RGB(160, 220, 255);
    chipC->colour = RGB(200, 255, 200);
    auto ab = line({CPoint(160, 75), CPoint(200, 75), CPoint(200, 190), CPoint(240, 190)});
    auto ac = line({CPoint(100, 110), CPoint(100, 200)});
    imp().selectEntry(entry(chipB), false, false);
    imp().setGrabbed(entry(chipB));
    imp().model().selectConnection(imp().model().findConnection(ac));
    repaintNow();
    // The selected entry's frame and its handles; the rulers beside the diagram.
    CPoint corner = view().docToView(240, 150);
    EXPECT_EQ(RGB(0, 0, 0), pixel(corner.x - 1, corner.y - 1));
    HDC screen = GetDC(hwnd());
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), GetPixel(screen, 5, 100));
    ReleaseDC(hwnd(), screen);
    EXPECT_FALSE(kvtest::takeScreenshot(host().GetSafeHwnd(), "graphctrl/diagram").empty());
}

} // namespace
