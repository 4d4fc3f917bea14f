// The cell tooltips under Xvfb: which kind shows over which cell and when, its size and font,
// the owner-drawn tip, following the cell's selection, and the tip window handing wheel,
// scroll-bar and focus input back to the tree.
#include "TreeWindowFixture.h"

#include "zfw/ctrl/TCToolTip.h"

namespace {

// The fixture raises tips by really moving the cursor. hover() both places the system cursor and
// delivers the move, shownWithin() runs the message loop so that timer ticks arrive, and tipRect()
// reads the outcome in screen coordinates.
class ToolTips : public TreeWindow {
protected:
    void SetUp() override
    {
        TreeWindow::SetUp();
        // With every delay at zero a tip can show from within hover() itself, so most tests need
        // no waiting. A test about delays sets its own times afterwards.
        control().setToolTipTimes(0, 0, 0);
        imp().SetFocus();
        pump();
    }

    void TearDown() override
    {
        SetCursorPos(1200, 1000);
        TreeWindow::TearDown();
    }

    HWND tip() { return view().tooltipWindow()->GetSafeHwnd(); }
    bool shown() { return view().isTooltipShown(); }

    // The middle of a row's text, in client coordinates.
    POINT overRow(int id)
    {
        // The point lies 6 pixels in from the text's left edge, so that it falls on a short label
        // too; only vertically is it the middle.
        RECT text = view().rowTextRect(entry(id), 0);
        auto [top, bottom] = view().rowVerticalRange(entry(id));
        return POINT{text.left + 6, (top + bottom) / 2};
    }

    // Puts the cursor on a client point and moves the mouse there.
    void hover(POINT client)
    {
        // WM_MOUSEMOVE carries client coordinates while SetCursorPos takes screen ones. Both are
        // set to the same spot, so code that asks for the cursor position agrees with the message.
        // The message is sent, not posted, so it has been handled when hover() returns.
        POINT screen = client;
        ClientToScreen(imp().m_hWnd, &screen);
        SetCursorPos(screen.x, screen.y);
        imp().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    }

    // Lets the 100 ms timer run until the tip shows, at most the given number of ticks.
    bool shownWithin(int ticks)
    {
        // Each tick pumps first and then sleeps, so a timer that comes due during the last sleep
        // is only dispatched by the pump after the loop. With 0 ticks that single pump is all that
        // runs.
        for (int tick = 0; tick < ticks && !shown(); ++tick) {
            pump();
            Sleep(100);
        }
        pump();
        return shown();
    }

    // Row 2 of three holds two lines, shown on one: its in-place tip shows at once.
    void showTwoLineInPlaceTip()
    {
        // The text has to be in the controller before load() has the rows read.
        controller->texts[2] = L"first\nsecond";
        load(3);
        control().setMultiLineRows(false);
        pump();
        hover(overRow(2));
    }

    RECT tipRect()
    {
        RECT rect{};
        GetWindowRect(tip(), &rect);
        return rect;
    }
};

TEST_F(ToolTips, TheWindowAndItsTrackedTool)
{
    ASSERT_NE(nullptr, view().tooltipWindow());
    const TOOLINFOA& tool = view().tooltipTool();
    EXPECT_EQ(sizeof(TOOLINFOA), tool.cbSize);
    EXPECT_EQ(417u, tool.uFlags);
    EXPECT_EQ(imp().m_hWnd, tool.hwnd);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(tip()), tool.uId);
    EXPECT_STREQ("It is default TT text", tool.lpszText);
    EXPECT_EQ(1, SendMessageA(tip(), TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_TRUE(GetWindowLongA(tip(), GWL_STYLE) & WS_VSCROLL);
    // No row is loaded and the cursor is parked away from the window, so nothing can have raised a
    // tip yet.
    EXPECT_FALSE(shown());
    EXPECT_FALSE(IsWindowVisible(tip())) << "a hidden tip stands nowhere on screen";
}

TEST_F(ToolTips, AFittingCellShowsNoneAndATwoLineCellWithoutMultiLineRowsShowsBothLines)
{
    controller->texts[2] = L"first\nsecond";
    load(4);
    hover(overRow(1));
    EXPECT_FALSE(shownWithin(3));
    // The mode is settled for the cell under the mouse even when its text fits and no tip follows.
    EXPECT_TRUE(view().tooltipState().cellTextMode);

    control().setMultiLineRows(false);
    pump();
    hover(overRow(2));
    ASSERT_TRUE(shown()) << "an in-place tip with delay 0 shows at the first move";
    RECT rect = tipRect();
    // Two text lines plus one pixel: with the fixture's 17-pixel lines the tip is 2 * 17 + 1 = 35
    // pixels high.
    EXPECT_EQ(2 * view().lineHeight() + 1, rect.bottom - rect.top);
    POINT cell = overRow(2);
    ClientToScreen(imp().m_hWnd, &cell);
    // An in-place tip covers its cell, so the middle of the row lies between the tip's top and
    // bottom.
    EXPECT_LE(rect.top, cell.y);
    EXPECT_GE(rect.bottom, cell.y);
    std::string png = kvtest::takeScreenshot(host().m_hWnd, "treectrl-inplace-tooltip");
    EXPECT_FALSE(png.empty());

    control().setMultiLineRows(true);
    pump();
    // Going over row 1 first makes row 2 a newly entered cell, because a second move within the
    // same cell need not be judged afresh.
    hover(overRow(1));
    hover(overRow(2));
    EXPECT_FALSE(shownWithin(2)) << "with multi-line rows the two lines fit";
}

TEST_F(ToolTips, ATextTipWaitsForItsDelayAndTheNextCellCancelsIt)
{
    controller->tipTexts[1] = L"A tip for row one\r\nwith two lines";
    load(4);
    control().setToolTipTimes(500, 400, 0);
    hover(overRow(1));
    EXPECT_FALSE(shown()) << "a text tip waits for its delay";
    hover(overRow(3));
    // Eight ticks are about 800 ms, longer than either delay set above, so a tip still pending for
    // row 1 would have shown by now.
    EXPECT_FALSE(shownWithin(8)) << "the next cell cancelled it";

    hover(overRow(1));
    EXPECT_FALSE(shown());
    // The 40 ticks are only an upper bound of about 4 seconds; the loop ends as soon as the tip
    // shows.
    ASSERT_TRUE(shownWithin(40));
    RECT rect = tipRect();
    EXPECT_EQ(2 * view().lineHeight() + 1, rect.bottom - rect.top);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_GT(rect.top, cursor.y) << "placed below the cursor";
    std::string png = kvtest::takeScreenshot(host().m_hWnd, "treectrl-text-tooltip");
    EXPECT_FALSE(png.empty());

    SetCursorPos(1200, 1000);
    pump();
    // The test sends no mouse move here, so the tip has to go by itself. The sleep outlasts one
    // 100 ms timer period, and the pump after it dispatches that tick.
    Sleep(150);
    pump();
    EXPECT_FALSE(shownWithin(0)) << "hidden once the cursor is over neither window";
}

TEST_F(ToolTips, BoldParametersGiveABoldFontOfTheirSize)
{
    controller->tipTexts[1] = L"bold tip";
    controller->boldTips = true;
    load(2);
    hover(overRow(1));
    ASSERT_TRUE(shown());
    LOGFONTA made{}, normal{};
    // The font the tip made is compared with the one its parameters name: height and face must be
    // carried over, and the weight is bold.
    ASSERT_TRUE(GetObjectA(view().tooltipFont().m_hObject, sizeof(made), &made));
    ASSERT_NE(nullptr, view().tooltipParams().font);
    GetObjectA(view().tooltipParams().font->m_hObject, sizeof(normal), &normal);
    EXPECT_EQ(FW_BOLD, made.lfWeight);
    EXPECT_EQ(normal.lfHeight, made.lfHeight);
    EXPECT_STREQ(normal.lfFaceName, made.lfFaceName);
}

TEST_F(ToolTips, AnOwnerDrawnTipIsPaintedByTheController)
{
    controller->ownerDrawnTips = {2};
    load(3);
    hover(overRow(2));
    ASSERT_TRUE(shown());
    EXPECT_EQ(std::vector<int>{2}, controller->tipDrawings);
    RECT rect = tipRect();
    EXPECT_EQ(60, rect.right - rect.left);
    EXPECT_EQ(30, rect.bottom - rect.top);
    hover(overRow(2));
    EXPECT_EQ(1u, controller->tipDrawings.size()) << "the same cell is not asked again";
}

TEST_F(ToolTips, TheInPlaceTipFollowsItsCellsSelectionColours)
{
    showTwoLineInPlaceTip();
    ASSERT_TRUE(shown());
    EXPECT_EQ(entry(2)->getCellColor(BackColor, 0), static_cast<COLORREF>(SendMessageA(tip(), TTM_GETTIPBKCOLOR, 0, 0)));
    // The selection changes while the tip is up. The hover after it returns to the same cell,
    // which must not keep the tip in its old colours.
    control().selectEntry(row(2), false, true);
    pump();
    hover(overRow(2));
    ASSERT_TRUE(shown());
    EXPECT_EQ(entry(2)->getCellColor(SelBackColor, 0),
              static_cast<COLORREF>(SendMessageA(tip(), TTM_GETTIPBKCOLOR, 0, 0)));
}

TEST_F(ToolTips, TheTipHandsWheelScrollBarAndFocusBackToTheTree)
{
    // Forty rows at one line each overfill the window, which leaves room to scroll. The second
    // line of every text is what gives row 2 an in-place tip.
    for (int id = 1; id <= 40; ++id)
        controller->texts[id] = L"line " + std::to_wstring(id) + L"\nsecond";
    load(40);
    control().setMultiLineRows(false);
    pump();
    hover(overRow(2));
    ASSERT_TRUE(shown());

    int first = view().firstVisibleLine();
    // The wheel delta is the signed high word of wParam, so -120 goes through WORD as 0xFF88. One
    // notch on the tip moves the tree by one line.
    SendMessageA(tip(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(first + 1, view().firstVisibleLine());
    EXPECT_EQ(imp().m_hWnd, GetFocus());

    first = view().firstVisibleLine();
    SendMessageA(tip(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(first + 1, view().firstVisibleLine());
    SendMessageA(tip(), WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(first, view().firstVisibleLine());
}

TEST_F(ToolTips, TheCursorOnTheTipsScrollBarAndFocusWhileHidden)
{
    showTwoLineInPlaceTip();
    ASSERT_TRUE(shown());
    RECT rect = tipRect();
    // Two pixels in from the right edge is on the vertical scroll bar; one pixel in from the left
    // edge is on the text.
    SetCursorPos(rect.right - 2, (rect.top + rect.bottom) / 2);
    EXPECT_TRUE(view().isCursorOnTooltipScrollBar());
    SetCursorPos(rect.left + 1, (rect.top + rect.bottom) / 2);
    EXPECT_FALSE(view().isCursorOnTooltipScrollBar());

    control().hideToolTip();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(IsWindowVisible(tip()));
    // This is the same point that answered true above, so visibility is the only difference. The
    // rectangle was taken before hiding for that purpose.
    SetCursorPos(rect.right - 2, (rect.top + rect.bottom) / 2);
    EXPECT_FALSE(view().isCursorOnTooltipScrollBar()) << "false while hidden";
    // Any capture left from before is dropped, so that GetCapture() below tells only what
    // WM_SETFOCUS did.
    ReleaseCapture();
    SendMessageA(tip(), WM_SETFOCUS, 0, 0);
    EXPECT_NE(imp().m_hWnd, GetCapture()) << "a hidden tip takes no capture";
    EXPECT_EQ(imp().m_hWnd, GetFocus());
}

TEST(ToolTipText, MeasuredPiecesEndAtEveryBreak)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE ab{}, cd{}, space{};
    GetTextExtentPoint32A(dc, "ab\r", 3, &ab);
    GetTextExtentPoint32A(dc, "cd", 2, &cd);
    GetTextExtentPoint32A(dc, " ", 1, &space);
    RECT rect = TreeCtrlViewPort::measureTooltipText(string(L"ab\r\ncd"), dc);
    EXPECT_EQ(std::max(ab.cx, cd.cx) - 1, rect.right);
    // The carriage return stays with the piece before it and the line feed is a piece of its own,
    // so this text is three lines high. With a 16-pixel font the bottom would be 3 * 16 - 1 = 47.
    EXPECT_EQ(ab.cy * 3 - 1, rect.bottom) << "\"ab\\r\", \"\\n\" and \"cd\"";
    RECT empty = TreeCtrlViewPort::measureTooltipText(string(L""), dc);
    // Empty text is measured as one space, so the rectangle does not collapse.
    EXPECT_EQ(space.cx - 1, empty.right);
    EXPECT_EQ(space.cy - 1, empty.bottom);
    DeleteDC(dc);
}

} // namespace
