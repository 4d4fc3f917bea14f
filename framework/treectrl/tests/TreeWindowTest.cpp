// The control window under Xvfb over a scripted controller, driven by its operations and by
// sent and posted messages.
#include <gtest/gtest.h>

#include <memory>

#include "TreeWindowFixture.h"

#include <functional>

namespace {

TEST_F(TreeWindow, LoadsTheTopLevelLazilyAndPaintsTheVisibleRows)
{
    load(40);
    EXPECT_EQ(40u, control().getEntryCount());
    // Each row has one line here, so lines and rows count the same.
    EXPECT_EQ(40, view().totalLines());
    EXPECT_TRUE(view().isVScrollVisible());
    // 220 pixels of 17-pixel lines: 13 rows and part of a fourteenth are painted.
    ASSERT_EQ(14u, view().output().entries.size());
    EXPECT_EQ(entry(1), view().output().entries.front()->entry);
    Object first;
    control().getFirstVisibleEntry(first);
    EXPECT_EQ(1, FakeTreeController::idOf(first));
    // The focus starts on the first row.
    Object focus;
    int column = 0;
    control().getFocusCell(focus, column);
    EXPECT_EQ(1, FakeTreeController::idOf(focus));
    // A page down moves by the whole lines of the page.
    imp().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    pump();
    // 220 / 17 gives 12 whole lines, so the page moves the first line from 0 to 12. Lines count
    // from 0 and row ids from 1, which puts row 13 at the top.
    EXPECT_EQ(12, control().getFirstVisibleLine());
    EXPECT_EQ(entry(13), view().output().entries.front()->entry);
    EXPECT_EQ(12, controller->lastVPos);
}

TEST_F(TreeWindow, GeometryOfLinesBoxesAndHits)
{
    control().setLineHeight(8); // ignored
    EXPECT_EQ(17, view().lineHeight());
    // Both box sizes seen here, 9 and 5, are odd, so a box has a true centre pixel to line up with
    // the centre of its line.
    EXPECT_EQ(9, view().plusBoxSize());
    control().setLineHeight(9);
    EXPECT_EQ(5, view().plusBoxSize());
    EXPECT_EQ(5, view().checkBoxSize());
    control().setLineHeight(17);

    // An empty model hides the bar and has no row at any line.
    pump();
    EXPECT_FALSE(view().isVScrollVisible());
    // Before the first line, on it and past the end: each answers null instead of touching the
    // empty row list.
    for (int line : {-1, 0, 5})
        EXPECT_EQ(nullptr, view().entryAtLine(line));

    controller->addRows(0, {1, 2});
    controller->addRows(1, {11});
    controller->texts[2] = L"first line\nsecond line";
    control().reload();
    pump();
    ASSERT_EQ(2, view().entryLineCount(entry(2)));
    // Row 1 has children: a plus-box hit 3 pixels from the centre, none at 4.
    Geometry::TreeIndent indent = view().indentOf(entry(1));
    // y = 8 is the centre of the first 17-pixel line. The box is 9 pixels wide, so 4 pixels from
    // the centre is still its frame, yet it no longer counts as a hit.
    EXPECT_TRUE(view().hitTest(POINT{indent.plusCentre + 3, 8}).onPlusBox);
    EXPECT_FALSE(view().hitTest(POINT{indent.plusCentre + 4, 8}).onPlusBox);
    // The check box answers on the second line of the two-line row 2 (lines 1 and 2).
    HitResult second = view().hitTest(POINT{indent.checkLeft + 1, 2 * 17 + 8});
    EXPECT_EQ(entry(2), second.entry);
    EXPECT_TRUE(second.onCheckBox);
    EXPECT_FALSE(view().hitTest(POINT{indent.checkLeft + 1, 2 * 17 + 13}).onCheckBox);
    Object object;
    // The column starts at a value that is not expected, so the test sees that hitTest() really
    // writes it.
    int column = 5;
    EXPECT_EQ(0, control().hitTest(indent.textLeft + 10, 2 * 17 + 3, object, column));
    EXPECT_EQ(2, FakeTreeController::idOf(object));
    // The three lines end at pixel 51, so y = 200 is below all rows. A miss must clear the object
    // left from the hit before and set the column to -1.
    control().hitTest(10, 200, object, column);
    EXPECT_FALSE(object);
    EXPECT_EQ(-1, column);
}

TEST_F(TreeWindow, FontHeightGivesTheLineHeight)
{
    LOGFONTA description{};
    description.lfHeight = 13;
    lstrcpyA(description.lfFaceName, "Tahoma");
    CFont font;
    font.CreateFontIndirect(&description);
    control().setFont(&font);
    EXPECT_EQ(Geometry::lineHeightForFont(view().fontHeight()), view().lineHeight());
    EXPECT_EQ(Geometry::boxSizeForLine(view().lineHeight()), view().plusBoxSize());
    // The font mapper may supply another height than the 13 asked for, depending on the fonts
    // installed. The exact figures are checked only when it did not; the two checks above hold for
    // whatever height came out.
    if (view().fontHeight() == 13) {
        EXPECT_EQ(17, view().lineHeight());
        EXPECT_EQ(9, view().plusBoxSize());
    }
}

TEST_F(TreeWindow, OpeningAPathOpensEveryLevelOnce)
{
    controller->addRows(0, {1, 2});
    controller->addRows(1, {11, 12});
    controller->addRows(11, {111});
    controller->addRows(111, {1111});
    control().reload();
    // Only rows 1 and 2 are loaded at this point. Opening row 111 has to load and open 1, then 11,
    // then 111, and the controller hears of them in that order, outermost first.
    control().openEntry(row(111), true);
    pump();
    EXPECT_EQ((std::vector<int>{1, 11, 111}), controller->openChanges);
    EXPECT_EQ((std::vector<int>{1, 11, 111, 1111, 12, 2}), displayOrder());
    EXPECT_EQ(6, view().totalLines());
    EXPECT_TRUE(control().isEntryOpen(row(111)));
    // Closing the focus's parent moves the focus to it.
    control().setFocusCell(row(1111), 0, true);
    control().closeEntry(row(11), true);
    pump();
    Object focus;
    int column = 0;
    control().getFocusCell(focus, column);
    EXPECT_EQ(11, FakeTreeController::idOf(focus));
    // The fake controller records a closing as the negative id.
    EXPECT_EQ(-11, controller->openChanges.back());
    // Closing drops the rows below from the model instead of only hiding them. Rows 1, 11, 12 and
    // 2 remain, hence four lines.
    EXPECT_FALSE(control().containsEntry(row(111)));
    EXPECT_EQ(4, view().totalLines());
}

TEST_F(TreeWindow, RemovingRowsRepairsTheFocus)
{
    load(3);
    // An empty object gives id 0, which is how the end of the test recognises that there is no
    // focus.
    auto focusId = [this] {
        Object focus;
        int column = 0;
        control().getFocusCell(focus, column);
        return FakeTreeController::idOf(focus);
    };
    control().setFocusCell(row(2), 0, false);
    control().deleteEntry(row(2), true); // the focused row: the next one
    // The focus is read without pumping first: it is repaired inside deleteEntry(), not in the
    // next paint pass.
    EXPECT_EQ(3, focusId());
    EXPECT_EQ(0, controller->focusChanges.back().first); // no old object reported
    control().deleteEntry(row(3), true); // the last row: the new last one
    EXPECT_EQ(1, focusId());
    control().deleteEntry(row(1), true); // the only row: no focus
    EXPECT_EQ(0, focusId());
    pump();
    EXPECT_EQ(0, view().totalLines());
    EXPECT_FALSE(view().isVScrollVisible());
}

TEST_F(TreeWindow, InsertUnderAClosedParentCreatesNothing)
{
    controller->addRows(0, {1});
    controller->addRows(1, {11});
    control().reload();
    // Row 1 has not been opened, so its children are not loaded and there is no list to insert
    // into. The call leaves the model as it was.
    control().insertEntry(row(12), row(1), Object(), true);
    EXPECT_FALSE(control().containsEntry(row(12)));
    control().openEntry(row(1), false);
    // The third argument names the row to insert in front of, so 12 lands before 11.
    control().insertEntry(row(12), row(1), row(11), true);
    EXPECT_EQ((std::vector<int>{1, 12, 11}), displayOrder());
    // An object already loaded is not inserted a second time.
    control().insertEntry(row(12), Object(), Object(), true);
    // The rows are 1, 12 and 11. Row 12 is recognised by its object even though the second call
    // names the top level and not row 1 as the parent.
    EXPECT_EQ(3u, control().getEntryCount());
}

TEST_F(TreeWindow, RefreshKeepsOpenRowsAndTakesTheControllersOrder)
{
    controller->addRows(0, {1, 2, 3});
    controller->addRows(2, {21, 22});
    control().reload();
    control().openEntry(row(2), false);
    // At the top level row 1 goes, row 4 comes and the order changes; under the open row 2, 21
    // goes and 23 comes. refresh() has to merge all of this at once, and row 2 must stay open
    // through its move.
    controller->children[0] = {3, 4, 2};
    controller->children[2] = {22, 23};
    controller->texts[3] = L"renamed";
    control().refresh();
    pump();
    EXPECT_EQ((std::vector<int>{3, 4, 2, 22, 23}), displayOrder());
    EXPECT_TRUE(control().isEntryOpen(row(2)));
    EXPECT_FALSE(control().containsEntry(row(1)));
    string text;
    entry(3)->getCellText(0, text);
    EXPECT_TRUE(text == string(std::wstring(L"renamed")));
    EXPECT_EQ(5, view().totalLines());
}

TEST_F(TreeWindow, SortingByTextAndBack)
{
    controller->addRows(0, {1, 2, 3});
    controller->texts = {{1, L"b"}, {2, L"c"}, {3, L"a"}};
    control().reload();
    // The arguments are whether to sort, whether descending, and the column. The rows are put in
    // order by the sort() call that follows.
    control().setSortColumn(true, false, 0);
    control().sort();
    EXPECT_EQ((std::vector<int>{3, 1, 2}), displayOrder());
    // Children opened while sorted take their sorted places.
    controller->addRows(1, {11, 12});
    controller->texts[11] = L"z";
    controller->texts[12] = L"y";
    // Row 11 is "z" and row 12 is "y", so 12 comes first although the controller lists 11 before
    // it.
    control().openEntry(row(1), false);
    EXPECT_EQ((std::vector<int>{3, 1, 12, 11, 2}), displayOrder());
    // Closing row 1 leaves only the top level for the order checks below.
    control().closeEntry(row(1), false);
    // Both outputs start with values other than those expected, so an answer that was never
    // written would show.
    bool descending = true;
    int column = -1;
    EXPECT_TRUE(control().getSortColumn(descending, column));
    EXPECT_FALSE(descending);
    // Without columns every identifier names the tree column.
    control().setSortColumn(true, true, 42);
    // Descending by text gives "c", "b", "a", which are rows 2, 1 and 3: column 42 sorted exactly
    // as column 0 would.
    control().sort();
    EXPECT_EQ((std::vector<int>{2, 1, 3}), displayOrder());
    control().setSortColumn(false, false, 0);
    // With sorting off, sort() brings back the controller's own order, so that order has to
    // survive the sorted phases.
    control().sort();
    EXPECT_FALSE(control().getSortColumn(descending, column));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), displayOrder());
}

TEST_F(TreeWindow, SelectionReportsCoalesce)
{
    load(12);
    for (int id = 1; id <= 10; ++id)
        control().selectEntry(row(id), true, false);
    // The report waits for the message loop. Ten selections in a row have produced none so far,
    // and the pump delivers a single one for all of them.
    EXPECT_EQ(0, controller->selChanged);
    pump();
    EXPECT_EQ(1, controller->selChanged);
    EXPECT_EQ(10u, control().getSelectedCount());
    control().clearSelection(false);
    pump();
    EXPECT_EQ(2, controller->selChanged);
    // Selected and deselected again before the loop runs: nothing to report.
    control().selectEntry(row(11), true, false);
    control().deselectEntry(row(11), false, false);
    pump();
    // What counts is the difference from the last reported state, not the number of calls, so two
    // changes that cancel out add nothing to the count of 2.
    EXPECT_EQ(2, controller->selChanged);
}

TEST_F(TreeWindow, ARepaintAskedDuringAPassGivesExactlyOneMore)
{
    load(5);
    int before = view().passCount();
    bool asked = false;
    // The hook runs inside a paint pass, when the control asks for the cells of row 3. The flag
    // limits it to one request; without it a later pass that asks for row 3 again would request
    // yet another.
    controller->duringCellQuery = [&](int id) {
        if (id == 3 && !asked) {
            asked = true;
            control().invalidateCell(row(4), -1, true);
        }
    };
    control().invalidateCell(row(3), -1, true);
    control().invalidateCell(row(5), -1, true);
    pump();
    EXPECT_TRUE(asked);
    // The two invalidations before the pump share one pass, and the request made during that pass
    // adds the second. Doing the repaint inside the running pass, or losing it, would leave the
    // count at one more.
    EXPECT_EQ(before + 2, view().passCount());
}

// An update with UpdateWhenChanged paints only when the row shows something else; a plain
// update always paints. The row keeps what the controller answers either way.
TEST_F(TreeWindow, AnUpdateWhenChangedPaintsOnlyWhatShowsDifferently)
{
    load(5);
    // Check boxes are switched on and painted beforehand, so that the check box case below changes
    // something that shows.
    control().setCheckBoxes(true);
    pump();
    struct Case {
        const char* what;
        std::function<void()> change;
        unsigned flags;
        int passes;
    };
    // The cases build on each other. Every change stays in the controller, and the last case
    // succeeds only if the row has taken over all the earlier ones.
    const Case cases[] = {
        {"nothing changed", [] {}, UpdateWhenChanged, 0},
        {"nothing changed, a plain update", [] {}, 0, 1},
        {"the text", [&] { controller->texts[2] = L"Other"; }, UpdateWhenChanged, 1},
        {"a colour only", [&] { controller->selectedCellColour = RGB(1, 2, 3); }, UpdateWhenChanged, 1},
        {"the check box", [&] { controller->checked.insert(2); }, UpdateWhenChanged, 1},
        {"the child count", [&] { controller->addRows(2, {21}); }, UpdateWhenChanged, 1},
        {"a whole-row entry", [&] { controller->wholeRows.insert(2); }, UpdateWhenChanged, 1},
        {"nothing changed again", [] {}, UpdateWhenChanged, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        item.change();
        const int before = view().passCount();
        // The result counts the rows updated, not the rows painted: it is 1 even where no pass
        // follows, and 0 further down for a row the control does not hold.
        EXPECT_EQ(1, control().updateEntry(row(2), item.flags));
        pump();
        EXPECT_EQ(before + item.passes, view().passCount());
    }
    string text;
    entry(2)->getCellText(0, text);
    EXPECT_EQ(std::wstring(L"Other"), std::wstring(text.data(), text.size()));
    // Row 2 is not selected in this test, yet a new colour for its selected state counted as a
    // difference and cost a pass.
    EXPECT_EQ(RGB(1, 2, 3), entry(2)->getCellColor(SelBackColor, 0));
    EXPECT_TRUE(entry(2)->getChecked());
    EXPECT_EQ(1u, entry(2)->getChildCount());
    EXPECT_TRUE(entry(2)->isWholeRow());
    EXPECT_EQ(0, control().updateEntry(row(99), UpdateWhenChanged)) << "a row the control does not hold";
}

TEST_F(TreeWindow, AZeroSizeParentDefersThePassUntilShownAgain)
{
    load(5);
    // With no area to paint into, the request below must be kept and not dropped. The counters are
    // read after this resize has settled.
    panel.MoveWindow(0, 0, 0, 0);
    pump();
    int passes = view().passCount(), recounts = view().fullRecountCount();
    control().invalidateCell(row(2), -1, true);
    pump();
    EXPECT_EQ(passes, view().passCount());
    panel.MoveWindow(0, 0, 320, 240);
    imp().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
    // Exactly one pass comes after the window is back, covering both the kept request and the
    // repaint. It also recounts all lines, since the line positions were not brought up to date
    // meanwhile.
    EXPECT_EQ(passes + 1, view().passCount());
    EXPECT_EQ(recounts + 1, view().fullRecountCount());
}

TEST_F(TreeWindow, IncrementalRecountMatchesAFullOne)
{
    controller->addRows(0, {1, 2, 3, 4});
    controller->addRows(2, {21, 22, 23});
    controller->texts[22] = L"two\nlines";
    controller->texts[4] = L"four\nlines\nhere";
    control().reload();
    control().openEntry(row(2), false);
    pump();
    // Three one-line rows added and a two-line child of the open row removed before a pass.
    controller->addRows(0, {5});
    controller->addRows(2, {24});
    control().insertEntry(row(5), Object(), row(1), false);
    control().insertEntry(row(24), row(2), Object(), false);
    control().insertEntry(row(6), Object(), Object(), false);
    control().deleteEntry(row(22), false);
    control().deleteEntry(row(3), false);
    // The incremental result is stored first, because the full recount below overwrites the same
    // line numbers in the entries.
    view().recountLines(false);
    std::vector<int> incremental;
    for (Entry* e : imp().model().visibleEntries())
        incremental.push_back(e->getFirstLine());
    int total = view().totalLines();
    view().recountLines(true);
    std::vector<int> full;
    for (Entry* e : imp().model().visibleEntries())
        full.push_back(e->getFirstLine());
    EXPECT_EQ(full, incremental);
    EXPECT_EQ(view().totalLines(), total);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9}), full); // row 4 has three lines
}

TEST_F(TreeWindow, ACellThatGainsALineMovesTheRowsBelow)
{
    load(4);
    int third = view().entryFirstLine(entry(3));
    controller->texts[2] = L"now\ntwo lines";
    view().refreshCell(entry(2), 0);
    EXPECT_EQ(third + 1, view().entryFirstLine(entry(3)));
    EXPECT_EQ(5, view().totalLines());
    pump();
    EXPECT_EQ(3 * 17, view().rowVerticalRange(entry(3)).first);
}

TEST_F(TreeWindow, RowImagePixels)
{
    controller->addRows(0, {1, 2, 3});
    controller->addRows(1, {11});
    control().reload();
    pump();
    COLORREF back = GetSysColor(COLOR_WINDOW);
    COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    // The 9-pixel plus box of row 0 covers pixel rows 4 to 12, centred on the line's centre 8.
    int left = view().indentOf(entry(1)).plusLeft;
    EXPECT_EQ(frame, pixel(left, 4));
    EXPECT_EQ(frame, pixel(left, 12));
    EXPECT_EQ(back, pixel(left, 3));
    EXPECT_EQ(back, pixel(left, 13));
    // The bottom pixel row of each line belongs to the grid.
    EXPECT_EQ(RGB(0, 0, 0), pixel(250, 16));
    EXPECT_EQ(back, pixel(250, 15));
    control().setGridLines(false);
    pump();
    EXPECT_EQ(back, pixel(250, 16));
    control().setGridLines(true);

    // No focus rectangle while the window is not active; one once it is.
    const EntryOutputData* focusRow = view().output().entries.front().get();
    // The rectangle's top edge runs above the text.
    int x = focusRow->highlightLeft + 2, y = focusRow->highlightTop;
    // A focus rectangle is dotted, so a single pixel might fall into a gap. Two neighbours are
    // compared as a pair, and it is enough that either one changes.
    auto edge = [&] { return std::make_pair(pixel(x, y), pixel(x + 1, y)); };
    auto unfocused = edge();
    EXPECT_EQ(back, unfocused.first);
    EXPECT_EQ(back, unfocused.second);
    view().setActive(true);
    pump();
    EXPECT_NE(unfocused, edge());
    view().setActive(false);
    pump();
    EXPECT_EQ(unfocused, edge());

    // Disabled: the background turns to the button face, selected rows to kinds 4 and 5.
    control().selectEntry(row(2), false, false);
    view().setActive(true);
    pump();
    const EntryOutputData* selected = std::next(view().output().entries.begin())->get();
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), pixel(selected->highlightLeft + 1, selected->highlightTop));
    imp().EnableWindow(FALSE);
    pump();
    // Three closed rows end at pixel 51, so (100, 150) is bare background below them.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pixel(100, 150));
    // The row's output is fetched again after the pass, since a pass may have replaced the object
    // the earlier pointer refers to.
    selected = std::next(view().output().entries.begin())->get();
    // The view is still set active here, so it is the disabled window alone that brings the
    // inactive selection colour.
    EXPECT_EQ(view().defaultColour(InactiveSelBackColor), pixel(selected->highlightLeft + 1, selected->highlightTop));
    imp().EnableWindow(TRUE);
    pump();
    EXPECT_EQ(back, pixel(100, 150));
}

TEST_F(TreeWindow, BeforeDestroyingIsToldOnceEvenAfterWmDestroy)
{
    // The owning controller's destructor frees the control after its own parts are gone, so
    // the notice goes to a second controller bound to the control.
    for (bool destroyFirst : {false, true}) {
        FakeTreeController observer;
        auto owner = std::make_unique<FakeTreeController>();
        ASSERT_TRUE(owner->getTreeCtrl().create(WS_VISIBLE, CRect(0, 0, 50, 50), &panel, 101, false, nullptr));
        owner->getTreeCtrl().setController(&observer);
        // In one round the window is destroyed first and the notice must come at once; the later
        // destruction must not repeat it. In the other round destroying the owner is what triggers
        // it.
        if (destroyFirst) {
            ::DestroyWindow(owner->getTreeCtrl().getWnd()->m_hWnd);
            EXPECT_EQ(1, observer.beforeDestroying);
        }
        owner.reset();
        EXPECT_EQ(1, observer.beforeDestroying) << destroyFirst;
    }
}

TEST_F(TreeWindow, WheelNotchScrollsItsLines)
{
    load(60);
    // The number of lines per notch is asked from the control instead of being assumed, so the
    // test holds under any ordinary wheel setting. Sixty rows against 12 whole lines in view leave
    // plenty to scroll.
    unsigned lines = imp().wheelLines();
    imp().onMouseWheel(0, -WHEEL_DELTA, 10, 10);
    EXPECT_EQ(static_cast<int>(lines), control().getFirstVisibleLine());
    // A wheel step moves one line whatever the notch setting is, and a positive delta moves up.
    EXPECT_TRUE(control().onWheelStep(0, 120, 0, 0));
    EXPECT_EQ(static_cast<int>(lines) - 1, control().getFirstVisibleLine());
}

TEST_F(TreeWindow, ScreenshotOfATree)
{
    controller->addRows(0, {1, 2, 3, 4});
    controller->addRows(1, {11, 12});
    controller->addRows(12, {121});
    controller->addRows(3, {31});
    controller->texts[12] = L"A row of\ntwo lines";
    controller->checked = {11, 2};
    controller->noCheckBox = {4};
    CImageList images;
    images.m_hImageList = ImageList_Create(16, 16, ILC_COLOR24, 2, 0);
    for (COLORREF colour : {RGB(200, 40, 40), RGB(40, 120, 200)}) {
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16}, inner{3, 3, 13, 13};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &inner, brush);
        DeleteObject(brush);
        // The bitmap has to leave the DC before it is added, because an image list cannot take a
        // bitmap that is still selected. ImageList_Add copies the pixels, so the bitmap can be
        // deleted right after.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ImageList_Add(images.m_hImageList, bitmap, nullptr);
        DeleteObject(bitmap);
    }
    control().setImageList(&images);
    control().reload();
    control().openSubtree(row(1));
    control().selectEntry(row(2), false, false);
    pump();
    // The images are kept for a person to look at; the test itself only checks that the screenshot
    // gave a name.
    saveArtifact(view().rowImageDC(), 300, 220, "treectrl-tree");
    std::string png = kvtest::takeScreenshot(host().m_hWnd, "treectrl-tree-window");
    EXPECT_FALSE(png.empty());
    ImageList_Destroy(images.m_hImageList);
    // The list has just been destroyed by its raw handle, and clearing the member keeps the
    // CImageList destructor from destroying it a second time.
    images.m_hImageList = nullptr;
}

} // namespace

namespace {

TEST_F(TreeWindow, PreTranslationRoutesNavigationKeysOnlyWithTheFocus)
{
    load(3);
    // The message is handed straight to PreTranslateMessage() and never dispatched, so the result
    // tells only whether the control claims it.
    auto consumed = [this](UINT message, WPARAM key) {
        MSG msg{imp().m_hWnd, message, key, 0, 0, {0, 0}};
        return imp().PreTranslateMessage(&msg) != FALSE;
    };
    EXPECT_FALSE(consumed(WM_KEYDOWN, VK_DOWN));
    // The message is sent directly, so the control becomes active without depending on the window
    // system to grant real focus.
    imp().SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(view().settings().active);
    EXPECT_TRUE(consumed(WM_KEYDOWN, VK_DOWN));
    EXPECT_TRUE(consumed(WM_CHAR, 'a'));
    // A letter's key-down must pass, because TranslateMessage makes the WM_CHAR from it, and that
    // is the message the control takes.
    EXPECT_FALSE(consumed(WM_KEYDOWN, 'A'));
    EXPECT_TRUE(consumed(WM_KEYDOWN, VK_F2));
    // F2 opened a label edit: the editor's own messages pass untouched.
    EXPECT_TRUE(imp().isEditing());
    EXPECT_FALSE(consumed(WM_KEYDOWN, VK_DOWN));
    // The edit is ended first; otherwise the last check could pass because of the editor and not
    // because of the lost focus.
    view().endEdit();
    imp().SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(view().settings().active);
    EXPECT_FALSE(consumed(WM_KEYDOWN, VK_DOWN));
}

TEST_F(TreeWindow, CaptureIsHeldWhileAnyHolderNeedsIt)
{
    ASSERT_TRUE(imp().acquireCapture(TreeCtrlImp::LeftPress));
    EXPECT_EQ(imp().m_hWnd, GetCapture());
    ASSERT_TRUE(imp().acquireCapture(TreeCtrlImp::RightRubberBand));
    // One holder letting go must not end the drag of the other, so the window keeps the capture
    // until the last holder releases it.
    imp().releaseCapture(TreeCtrlImp::LeftPress);
    EXPECT_EQ(imp().m_hWnd, GetCapture());
    imp().releaseCapture(TreeCtrlImp::RightRubberBand);
    EXPECT_EQ(nullptr, GetCapture());
    // Another window's capture is not taken over.
    SetCapture(panel.m_hWnd);
    EXPECT_FALSE(imp().acquireCapture(TreeCtrlImp::HeaderPress));
    // A refused request is not recorded as a holder either, so nothing later releases a capture
    // the control never had.
    EXPECT_FALSE(imp().holdsCapture(TreeCtrlImp::HeaderPress));
    ReleaseCapture();
}

} // namespace

namespace {

TEST_F(TreeWindow, RefreshTakesAWholeRowInOneCallWhenTheControllerAnswersSo)
{
    // A controller that fills in the row and its one cell within a single call and counts how
    // often it is asked. It is local to the test, so its control is gone before TearDown()
    // destroys the panel it sits on.
    struct Bulk : FakeTreeController {
        void onGetTotalEntrySubitemsParameters(Object object, MainEntryParameters& entry,
                                               std::list<MainSubitemParameters>& cells) override
        {
            ++calls;
            entry.hasCheckBox = true;
            cells.emplace_back();
            cells.back().text = string(L"bulk " + std::to_wstring(idOf(object)));
        }
        int calls = 0;
    } bulk;
    bulk.addRows(0, {1, 2});
    ASSERT_TRUE(bulk.getTreeCtrl().create(WS_VISIBLE, CRect(0, 0, 100, 100), &panel, 102, false, nullptr));
    bulk.getTreeCtrl().reload();
    bulk.getTreeCtrl().refresh();
    // Two calls for two rows, over reload() and refresh() together.
    EXPECT_EQ(2, bulk.calls);
    string text;
    dynamic_cast<TreeCtrlImp&>(bulk.getTreeCtrl()).model().findEntry(bulk.row(2))->getCellText(0, text);
    EXPECT_TRUE(text == string(std::wstring(L"bulk 2")));
    pump();
}

} // namespace
