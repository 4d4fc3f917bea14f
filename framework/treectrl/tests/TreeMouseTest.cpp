// Selection, focus and the mouse under Xvfb: sent button messages with the thread's key state
// set, the rubber band, the header's mouse actions and the view port's small services.
#include "TreeWindowFixture.h"

namespace {

// Sets Control and Shift in the thread's key state for the life of the holder.
class Keys {
public:
    Keys(bool control, bool shift)
    {
        GetKeyboardState(m_saved);
        BYTE state[256];
        std::copy(std::begin(m_saved), std::end(m_saved), state);
        state[VK_CONTROL] = control ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    ~Keys()
    {
        m_saved[VK_CONTROL] = m_saved[VK_SHIFT] = 0;
        SetKeyboardState(m_saved);
    }

private:
    BYTE m_saved[256];
};

class Mouse : public TreeWindow {
protected:
    void columns(int count, int width = 80)
    {
        control().setHeaderVisible(true);
        for (int id = 0; id < count; ++id)
            control().addColumn(string(L"C" + std::to_wstring(id)), id, width);
    }

    // The client point on a row's first line, x given.
    POINT onRow(int id, int x)
    {
        auto [top, bottom] = view().rowVerticalRange(entry(id));
        return POINT{x, top + view().lineHeight() / 2};
    }
    LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }
    void click(POINT p, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
    {
        imp().SendMessage(down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at(p));
        imp().SendMessage(up, 0, at(p));
    }
    std::set<int> selectedRows()
    {
        std::set<int> ids;
        for (const auto& [e, columns] : imp().model().selection())
            ids.insert(FakeTreeController::idOf(e->getObject()));
        return ids;
    }
    int focusId()
    {
        Object object;
        int column = 0;
        control().getFocusCell(object, column);
        return FakeTreeController::idOf(object);
    }
    int focusColumn()
    {
        Object object;
        int column = 0;
        control().getFocusCell(object, column);
        return column;
    }
};

TEST_F(Mouse, FocusMovesWithoutSelectionAndTheRememberedColumn)
{
    load(5);
    control().setFocusCell(Object(), 0, false);
    control().clearSelection(false);
    // Nothing focused: the first row is focused and selected, and the focus goes no further.
    EXPECT_TRUE(control().moveFocusDown());
    EXPECT_EQ(1, focusId());
    EXPECT_EQ((std::set<int>{1}), selectedRows());
    EXPECT_TRUE(control().moveFocusDown());
    EXPECT_EQ(2, focusId());
    EXPECT_EQ((std::set<int>{1}), selectedRows()); // focus moves only
    control().moveFocusEnd();
    EXPECT_EQ(5, focusId());
    EXPECT_EQ(entry(5), imp().anchorEntry());
    // setEntrySelection(obj, false, false, ...) deselects that row and keeps the others.
    control().selectEntry(row(2), true, false);
    control().selectEntry(row(3), true, false);
    control().setEntrySelection(row(2), false, false, false, false, false);
    EXPECT_EQ((std::set<int>{1, 3}), selectedRows());
}

TEST_F(Mouse, TheColumnIsRememberedAcrossAWholeRowEntry)
{
    controller->wholeRows = {3};
    columns(4, 60);
    load(5);
    control().setFocusCell(row(2), 3, false);
    EXPECT_EQ(3, focusColumn());
    control().moveFocusDown();
    EXPECT_EQ(3, focusId());
    EXPECT_EQ(0, focusColumn());
    control().moveFocusDown();
    EXPECT_EQ(4, focusId());
    EXPECT_EQ(3, focusColumn());
    // Right does not leave a whole-row entry; left stops at 0.
    control().moveFocusUp();
    control().moveFocusRight();
    EXPECT_EQ(0, focusColumn());
}

TEST_F(Mouse, ADragStartsOnlyOutsideTheThreshold)
{
    load(5);
    POINT press = onRow(2, 70);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(press));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 4, press.y));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x, press.y + 2));
    EXPECT_TRUE(controller->dragStarts.empty());
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 5, press.y));
    EXPECT_EQ((std::vector<int>{ButtonLeft}), controller->dragStarts);
    imp().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x + 5, press.y));
    EXPECT_EQ((std::set<int>{2}), selectedRows());
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(Mouse, AControlClickDeselectsOnRelease)
{
    load(5);
    control().selectEntry(row(2), false, false);
    control().selectEntry(row(3), true, false);
    Keys control_(true, false);
    POINT p = onRow(2, 70);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(p));
    EXPECT_EQ((std::set<int>{2, 3}), selectedRows());
    imp().SendMessage(WM_LBUTTONUP, MK_CONTROL, at(p));
    EXPECT_EQ((std::set<int>{3}), selectedRows());
    // A plain click selects exactly the row; Shift extends from the anchor.
    {
        Keys none(false, false);
        click(onRow(4, 70));
        EXPECT_EQ((std::set<int>{4}), selectedRows());
    }
    Keys shift(false, true);
    click(onRow(2, 70));
    EXPECT_EQ((std::set<int>{2, 3, 4}), selectedRows());
    ASSERT_FALSE(controller->clicks.empty());
    EXPECT_EQ((std::vector<int>{ButtonLeft, 2, 0}), controller->clicks.back());
}

TEST_F(Mouse, AnEmptyAreaClickWithTheOptionOff)
{
    load(3);
    control().setClearSelectionOnEmptyClick(false);
    control().selectEntry(row(1), false, false);
    click(POINT{150, 200}); // below the rows
    EXPECT_EQ((std::set<int>{1}), selectedRows());
    columns(2);
    pump();
    control().selectCell(row(1), 0, false, false);
    click(POINT{150, 200});
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(Mouse, ARightClickOnTheHeaderAndItsSortCycle)
{
    columns(3);
    load(4);
    controller->texts = {{1, L"b"}, {2, L"d"}, {3, L"a"}, {4, L"c"}};
    control().refresh();
    control().setSortColumn(true, false, 0);
    POINT header{40, view().headerHeight() / 2};
    // The default handling of the release asks for the context menu: it is swallowed.
    click(header, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(0, controller->contextMenus);
    bool descending = false;
    int column = -1;
    EXPECT_TRUE(control().getSortColumn(descending, column));
    EXPECT_TRUE(descending);
    EXPECT_EQ((std::vector<int>{2, 4, 1, 3}), displayOrder());
    click(header, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_TRUE(control().getSortColumn(descending, column));
    EXPECT_FALSE(descending);
    EXPECT_EQ((std::vector<int>{3, 1, 4, 2}), displayOrder());
    click(header, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_FALSE(control().getSortColumn(descending, column));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), displayOrder());
    // With the option on, the context menu is reported.
    control().setHeaderContextMenu(true);
    click(header, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(1, controller->contextMenus);
}

TEST_F(Mouse, WheelAndScrollBarSteps)
{
    load(60);
    control().onMouseWheel(0, -240, 10, 10);
    EXPECT_EQ(static_cast<int>(2 * imp().wheelLines()), control().getFirstVisibleLine());
    // Over the rows a line-down is one wheel step; outside them it scrolls the bar's way.
    POINT inside{100, 100};
    imp().ClientToScreen(&inside);
    SetCursorPos(inside.x, inside.y);
    int before = control().getFirstVisibleLine();
    imp().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(before + 1, control().getFirstVisibleLine());
    SetCursorPos(1200, 1000);
    imp().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(before + 1 + 12, control().getFirstVisibleLine());
}

TEST_F(Mouse, ARubberBandSelectsRowsThenCells)
{
    load(14);
    // Single-column mode: from the empty space right of the rows over the labels of rows 2..4.
    POINT start = onRow(2, 280), end = onRow(4, 60);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(start));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(270, end.y));
    EXPECT_TRUE(selectedRows().empty()); // right of every label
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(end));
    EXPECT_EQ((std::set<int>{2, 3, 4}), selectedRows());
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(onRow(3, 60)));
    EXPECT_EQ((std::set<int>{2, 3}), selectedRows());
    // Below the rows area the view scrolls toward the point and the band follows.
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 230));
    EXPECT_GT(control().getFirstVisibleLine(), 0);
    EXPECT_TRUE(selectedRows().count(14));
    imp().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 230));
    control().scrollToLine(0, true);
    control().clearSelection(true);
    pump();
    // Columns mode: cells of columns 1 and 2 on rows 1..3.
    columns(3);
    pump();
    POINT cellsStart = onRow(1, 270), cellsEnd = onRow(3, 100);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(cellsStart));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(cellsEnd));
    imp().SendMessage(WM_LBUTTONUP, 0, at(cellsEnd));
    pump();
    EXPECT_EQ((std::set<int>{1, 2, 3}), selectedRows());
    for (int id : {1, 2, 3}) {
        EXPECT_FALSE(control().isCellSelected(row(id), 0)) << id;
        EXPECT_TRUE(control().isCellSelected(row(id), 1)) << id;
        EXPECT_TRUE(control().isCellSelected(row(id), 2)) << id;
    }
}

TEST_F(Mouse, BorderResizeEscapeAndTheTwentyPixelFloor)
{
    columns(3);
    load(3);
    int y = view().headerHeight() / 2;
    // Escape during the loop keeps the width and asks nothing.
    imp().PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, y));
    imp().PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, y));
    EXPECT_EQ(80, control().getColumn(0)->width);
    EXPECT_TRUE(controller->widthRequests.empty());
    // Column 1 (80..159) released 30 pixels left of its left edge ends at left + 20.
    imp().PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, y));
    imp().PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, y));
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(160, y));
    ASSERT_EQ(1u, controller->widthRequests.size());
    EXPECT_EQ(std::make_pair(1, 20), controller->widthRequests[0]);
    EXPECT_EQ(20, control().getColumn(1)->width);
    EXPECT_EQ(nullptr, GetCapture());
    // A double click on a border fits the column to its content; a refusal keeps the width.
    int fitted = view().fitColumnWidth(2);
    controller->allowWidthChange = false;
    imp().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(80 + 20 + 80, y));
    EXPECT_EQ(80, control().getColumn(2)->width);
    controller->allowWidthChange = true;
    imp().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(80 + 20 + 80, y));
    EXPECT_EQ(fitted, control().getColumn(2)->width);
    EXPECT_LT(fitted, 80);
}

// A widget that counts what reaches it and claims every click.
class CountingWidget : public ICellHandler {
public:
    void drawCell(CDC*, CRect*, CSize*) override {}
    unsigned long getMinCellHeightLines() override { return 1; }
    unsigned long getMinCellWidthPixels() override { return 10; }
    void onSetFocus() override {}
    void onKillFocus() override {}
    void onMouseEnter() override {}
    void onMouseLeave() override {}
    bool onMouseMove(UINT, CPoint) override { return false; }
    bool onMouseWheel(UINT, short, CPoint) override { return false; }
    bool onMouseClicked(ENUMButton) override { return ++clicks, true; }
    bool onMouseDoubleClicked(ENUMButton) override { return false; }
    bool onKeyDown(UINT, UINT, UINT) override { return false; }
    int clicks = 0;
};

TEST_F(Mouse, AWidgetTakesClicksOnItsCellButNotOnTheGridPixel)
{
    ztk::auto_ptr<CountingWidget> widget(new CountingWidget);
    controller->widgets[{2, 1}] = widget.get();
    columns(3);
    load(3);
    click(onRow(2, 120));
    EXPECT_EQ(1, widget->clicks);
    EXPECT_TRUE(controller->clicks.empty()); // the widget took the release
    click(onRow(2, 159)); // the grid pixel: columns 0 and 1 are 160 wide
    EXPECT_EQ(1, widget->clicks);
    click(onRow(3, 120));
    EXPECT_EQ(1, widget->clicks);
    EXPECT_EQ(2u, controller->clicks.size());
}

TEST_F(Mouse, CursorsRowsAtPositionsAndTheInsertionMark)
{
    columns(3);
    control().setLeftSpace(true);
    load(3);
    ASSERT_EQ(16, control().getLeftSpaceWidth());
    auto cursorAt = [&](int x, int y) {
        POINT screen{x, y};
        imp().ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        bool standard = view().chooseCursor(screen, false);
        return std::make_pair(standard, view().cursorKind());
    };
    int header = view().headerHeight();
    EXPECT_EQ(std::make_pair(false, 4), cursorAt(5, onRow(2, 0).y)); // left strip beside a row
    EXPECT_EQ(std::make_pair(true, 0), cursorAt(5, 200));             // left strip below the rows
    EXPECT_EQ(std::make_pair(false, 2), cursorAt(5, header / 2));     // header over the strip
    EXPECT_EQ(std::make_pair(false, 1), cursorAt(16 + 80, header / 2)); // a column border
    EXPECT_EQ(std::make_pair(false, 3), cursorAt(16 + 40, header / 2)); // a caption
    control().setPlainHeaderCursor(true);
    EXPECT_EQ(std::make_pair(false, 0), cursorAt(16 + 80, header / 2));
    control().setSingleSelection(true);
    EXPECT_EQ(std::make_pair(true, 0), cursorAt(5, onRow(2, 0).y));
    SetCursorPos(1200, 1000);
    // Rows at content positions.
    int line = view().lineHeight();
    EXPECT_EQ(nullptr, view().rowAtFromAbove(line - 1, entry(2)));
    EXPECT_EQ(entry(3), view().rowAtFromAbove(2 * line, entry(2)));
    EXPECT_EQ(entry(1), view().rowAtFromBelow(0, entry(3)));
    EXPECT_EQ(nullptr, view().rowAtFromAbove(10 * line, entry(1)));
    // The insertion mark over row 2's top is drawn in red, and gone after it is hidden.
    control().setInsertionMark(row(2), row(2), -1, true, false, false, false);
    pump();
    auto [top, bottom] = view().rowVerticalRange(entry(2));
    auto redNear = [&](int y) {
        for (int dy = -2; dy <= 2; ++dy)
            if (pixel(150, y + dy) == RGB(255, 0, 0))
                return true;
        return false;
    };
    EXPECT_TRUE(redNear(top));
    EXPECT_FALSE(redNear(bottom));
    saveArtifact(view().rowImageDC(), 300, 220, "treectrl-insertion-mark");
    control().setInsertionMark(Object(), Object(), -1, false, false, false, false);
    pump();
    EXPECT_FALSE(redNear(top));
    // A cell mark in columns mode needs no shape flags; removing its row drops it.
    control().setInsertionMark(row(3), Object(), 1, false, false, false, false);
    EXPECT_TRUE(view().isMarkPending());
    control().deleteEntry(row(3), true);
    EXPECT_FALSE(view().isMarkPending());
    pump();
}

} // namespace
