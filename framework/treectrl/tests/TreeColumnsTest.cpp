// The control in columns mode under Xvfb: header columns and their identifiers, the header
// drawn into the row image, revising and dragging columns.
#include "TreeWindowFixture.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

namespace {

class Columns : public TreeWindow {
protected:
    // Three columns 0, 1, 2 of 80 pixels over rows 1..count.
    void threeColumns(int count = 5)
    {
        control().setHeaderVisible(true);
        for (int id = 0; id < 3; ++id)
            control().addColumn(string(L"Column " + std::to_wstring(id)), id, 80);
        load(count);
    }

    std::vector<int> columnIds()
    {
        std::vector<int> ids;
        for (int p = 0; p < control().getColumnCount(); ++p)
            ids.push_back(control().getColumnId(p));
        return ids;
    }

    std::wstring cellText(int id, int position)
    {
        string text;
        entry(id)->getCellText(static_cast<unsigned long>(position), text);
        return std::wstring(text.data(), text.size());
    }
};

TEST_F(Columns, IdentifiersPositionsAndTheHiddenHeader)
{
    EXPECT_EQ(-1, control().addColumn(string(L"no header"), 5, 50));
    EXPECT_EQ(0, control().getColumnIndex(42)); // no columns: every id is at 0
    EXPECT_EQ(0, control().getColumnId(3));
    threeColumns();
    EXPECT_TRUE(view().isColumnsMode());
    EXPECT_EQ(2, control().getColumnIndex(2));
    EXPECT_EQ(-1, control().getColumnIndex(42));
    EXPECT_EQ(-1, control().getColumnId(3));
    // Cells follow their columns: the controller is asked by identifier.
    EXPECT_EQ(L"R3C2", cellText(3, 2));
    EXPECT_EQ(3u, entry(3)->getCellCount());
    // A column inserted before an unknown id goes to the end; one before id 1 to position 1.
    EXPECT_EQ(1, control().insertColumn(string(L"ins"), 7, 30, 1));
    EXPECT_EQ((std::vector<int>{0, 7, 1, 2}), columnIds());
    EXPECT_EQ(L"R3C7", cellText(3, 1));
    // The view port appends a column at a position beyond the last.
    view().insertHeaderColumn(string(L"far"), 9, 25, false, 7);
    EXPECT_EQ(9, view().columns().columnAt(4).identifier);
    // Hiding the header forgets every column; adding then fails.
    control().setHeaderVisible(false);
    EXPECT_EQ(0, control().getColumnCount());
    EXPECT_EQ(0, view().columnCount());
    EXPECT_FALSE(view().isColumnsMode());
    EXPECT_EQ(-1, control().addColumn(string(L"again"), 1, 40));
    control().setHeaderVisible(true);
    EXPECT_EQ(0, control().getColumnCount());
    pump();
    EXPECT_EQ(1u, entry(3)->getCellCount());
}

TEST_F(Columns, AColumnWithoutWidthTakesTheFreeWidthButAtLeastTwenty)
{
    control().setHeaderVisible(true);
    control().addColumn(string(L"a"), 0, 100);
    control().addColumn(string(L"b"), 1, 0);
    EXPECT_EQ(200, control().getColumn(1)->width); // 300 pixels of client
    control().addColumn(string(L"c"), 2, 0);
    EXPECT_EQ(20, control().getColumn(2)->width);
}

TEST_F(Columns, ReloadingColumnsReversesColumnsAndCells)
{
    threeColumns();
    controller->reviseColumns = [](std::list<ztk::auto_ptr<ColumnHdr>>& list) { list.reverse(); };
    control().reloadColumns();
    EXPECT_EQ((std::vector<int>{2, 1, 0}), columnIds());
    EXPECT_EQ(L"R2C2", cellText(2, 0));
    EXPECT_EQ(L"Row 2", cellText(2, 2));
    EXPECT_EQ(string(L"Column 2"), control().getColumn(2)->title);
    // A new identifier in the list becomes a column with the list's title and width.
    controller->reviseColumns = [](std::list<ztk::auto_ptr<ColumnHdr>>& list) {
        list.push_front(ztk::auto_ptr<ColumnHdr>(new ColumnHdr(string(L"new"), 33, 5)));
        list.pop_back();
    };
    control().reloadColumns();
    EXPECT_EQ((std::vector<int>{5, 2, 1}), columnIds());
    EXPECT_EQ(33, control().getColumn(5)->width);
    EXPECT_EQ(string(L"new"), control().getColumn(5)->title);
    EXPECT_EQ(L"R4C5", cellText(4, 0));
    EXPECT_EQ(L"R4C1", cellText(4, 2));
}

TEST_F(Columns, DeletingTheSortColumnUnsorts)
{
    threeColumns();
    control().setSortColumn(true, true, 1);
    control().sort();
    bool descending = false;
    int column = -1;
    EXPECT_TRUE(control().getSortColumn(descending, column));
    EXPECT_EQ(1, column);
    control().deleteColumn(1, true);
    EXPECT_FALSE(control().getSortColumn(descending, column));
    EXPECT_EQ((std::vector<int>{0, 2}), columnIds());
    EXPECT_EQ(L"R1C2", cellText(1, 1));
}

TEST_F(Columns, HeaderCaptionsEllipsisScrollingAndTheSortArrow)
{
    control().setHeaderVisible(true);
    control().addColumn(string(L"Id"), 0, 80);
    control().addColumn(string(L"A title far too wide for its caption"), 1, 60);
    control().addColumn(string(L"Value"), 2, 300);
    load(4);
    EXPECT_GT(view().headerHeight(), 4);
    const auto& captions = view().headerCaptions();
    ASSERT_EQ(3u, captions.size());
    EXPECT_FALSE(captions[0].ellipsis);
    EXPECT_TRUE(captions[1].ellipsis);
    EXPECT_FALSE(captions[2].ellipsis);
    EXPECT_EQ(-1, captions[0].arrowLeft);
    // Sorted by column 2: its caption gets the arrow and its text ends before it.
    control().setSortColumn(true, true, 2);
    control().sort();
    pump();
    ASSERT_GE(view().headerCaptions()[2].arrowLeft, 0);
    EXPECT_LT(view().headerCaptions()[2].textRight, view().headerCaptions()[2].arrowLeft);
    // Scrolled 50 pixels to the right the captions move with the rows.
    ASSERT_TRUE(view().isHScrollVisible());
    int y = view().headerHeight() / 2;
    std::vector<COLORREF> unscrolled;
    for (int x = 70; x < 130; ++x)
        unscrolled.push_back(pixel(x, y));
    view().scrollHorizontal(SB_THUMBPOSITION, 50, false);
    pump();
    EXPECT_EQ(50, view().scrollX());
    for (int x = 70; x < 130; ++x)
        EXPECT_EQ(unscrolled[static_cast<size_t>(x - 70)], pixel(x - 50, y)) << x;
    // The empty area right of the last caption still looks like a caption face.
    control().setColumnWidth(100, 2);
    pump();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pixel(280, y));
}

TEST_F(Columns, ADraggedColumnDropsOnTheSideOfTheMarker)
{
    threeColumns();
    ColumnDragState& drag = view().columnDrag();
    auto dropAt = [&](int x) {
        drag.active = true;
        drag.column = 0;
        drag.startX = 10;
        drag.cursorX = x;
        view().requestRepaint(-1);
        pump();
        return std::make_pair(drag.dropColumn, drag.dropLeft);
    };
    EXPECT_EQ(std::make_pair(1, true), dropAt(90));   // left half of column 1
    EXPECT_EQ(81, drag.markerX); // caption 1 runs from 81 to 160
    EXPECT_EQ(std::make_pair(1, false), dropAt(150)); // right half of column 1
    EXPECT_EQ(160, drag.markerX);
    EXPECT_EQ(std::make_pair(2, false), dropAt(290)); // beyond every caption
    saveArtifact(view().rowImageDC(), 300, 220, "treectrl-column-drag");
    drag.active = false;
    // Column 0 dropped right of column 2 through the mouse: 1, 2, 0.
    int y = view().headerHeight() / 2;
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, y));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(225, y));
    pump();
    imp().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(225, y));
    pump();
    ASSERT_EQ(1u, controller->drags.size());
    EXPECT_EQ((std::vector<int>{0, 2, 0}), controller->drags[0]);
    EXPECT_EQ((std::vector<int>{1, 2, 0}), columnIds());
    EXPECT_EQ(L"Row 3", cellText(3, 2));
    // A refused drop changes nothing.
    controller->allowColumnDrag = false;
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
    imp().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(225, y));
    imp().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(225, y));
    pump();
    EXPECT_EQ((std::vector<int>{1, 2, 0}), columnIds());
}

TEST_F(Columns, ScreenshotOfColumnsWithHeaderSortArrowAndSelectedCells)
{
    controller->texts[2] = L"Two lines\nin the tree";
    controller->cellTexts[{3, 2}] = L"a multi-line\ncell of three\nlines";
    controller->wholeRows = {4};
    controller->texts[4] = L"A whole-row entry across every column";
    controller->addRows(1, {11, 12});
    threeColumns(6);
    control().openEntry(row(1), true);
    control().setColumnWidth(120, 0);
    control().setSortColumn(true, false, 1);
    control().sort();
    control().setGlobalCheckBox(true);
    control().selectCell(row(2), 1, false, false);
    control().selectCell(row(3), 2, true, false);
    control().setFocus();
    pump();
    saveArtifact(view().rowImageDC(), 300, 220, "treectrl-columns");
    std::string png = kvtest::takeScreenshot(host().m_hWnd, "treectrl-columns-window");
    EXPECT_FALSE(png.empty());
    // The selected cell is painted in the highlight colour, its neighbour not.
    Entry* second = entry(2);
    auto [top, bottom] = view().rowVerticalRange(second);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), pixel(190, top + 2));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), pixel(270, top + 2));
}

// The row image's pixels, top-down.
std::vector<COLORREF> rowImagePixels(TreeCtrlViewPort& view, int width, int height)
{
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(view.rowImageDC(), x, y));
    return pixels;
}

// A widget that notes the font and text colour its DC has when it draws.
class NotingWidget : public ICellHandler {
public:
    void drawCell(CDC* dc, CRect*, CSize*) override
    {
        font = GetCurrentObject(dc->m_hDC, OBJ_FONT);
        text = GetTextColor(dc->m_hDC);
        ++drawn;
    }
    unsigned long getMinCellHeightLines() override { return 1; }
    unsigned long getMinCellWidthPixels() override { return 10; }
    void onSetFocus() override {}
    void onKillFocus() override {}
    void onMouseEnter() override {}
    void onMouseLeave() override {}
    bool onMouseMove(UINT, CPoint) override { return false; }
    bool onMouseWheel(UINT, short, CPoint) override { return false; }
    bool onMouseClicked(ENUMButton) override { return false; }
    bool onMouseDoubleClicked(ENUMButton) override { return false; }
    bool onKeyDown(UINT, UINT, UINT) override { return false; }
    HGDIOBJ font = nullptr;
    COLORREF text = 0;
    int drawn = 0;
};

// Cells whose texts or styles changed are painted alone, and the picture is the one a whole
// pass paints: a longer text cut with "...", a shorter one, a bold one, a new colour, the focus
// cell and a selected cell, with grid lines and without. A widget after a bold, coloured cell
// finds the pass's own font and text colour.
TEST_F(Columns, ChangedCellsPaintedAloneLookAsAWholePassPaintsThem)
{
    ztk::auto_ptr<NotingWidget> widget(new NotingWidget);
    controller->widgets[{5, 2}] = widget.get();
    CellStyle boldRed;
    boldRed.bold = true;
    boldRed.colors[TextColor] = RGB(200, 0, 0);
    controller->cellStyles[{5, 1}] = boldRed;
    threeColumns(8);
    control().setFocus();
    control().selectCell(row(3), 1, false, false);
    control().setFocusCell(row(2), 2, false);
    pump();
    const RECT client{0, 0, 300, 220};
    ASSERT_GT(widget->drawn, 0);
    EXPECT_EQ(GetTextColor(view().rowImageDC()), widget->text) << "the text colour a widget finds";
    EXPECT_EQ(TreeCtrlGDIObjectsCash::instance().getFont(view().font(), false, false)->m_hObject, widget->font)
        << "the font a widget finds";
    struct Change {
        int row;
        int column;
        const wchar_t* text; // null: the style changes
    };
    const Change changes[] = {
        {1, 1, L"A text far too long for its column of eighty pixels"},
        {2, 2, L"x"},   // the focus cell
        {3, 1, L"Sel"}, // the selected cell
        {4, 2, L"Bold"},
        {6, 1, nullptr},
        {7, 2, L"R7C2"}, // as it was: not painted
    };
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid lines" : "no grid lines");
        control().setGridLines(grid);
        pump();
        const int passes = view().passCount(), cellPasses = view().cellPassCount();
        for (const Change& change : changes) {
            if (change.text)
                controller->cellTexts[{change.row, change.column}] =
                    std::wstring(change.text) + (grid && change.row != 7 ? L"!" : L"");
            else {
                CellStyle blue;
                blue.colors[TextColor] = grid ? RGB(0, 0, 200) : RGB(0, 120, 0);
                controller->cellStyles[{change.row, change.column}] = blue;
            }
            if (change.row == 4)
                controller->cellStyles[{4, 2}] = boldRed;
            control().updateEntry(row(change.row), UpdateWhenChanged);
        }
        pump();
        EXPECT_EQ(passes + 1, view().passCount());
        EXPECT_EQ(cellPasses + 1, view().cellPassCount()) << "the changed cells alone";
        const std::vector<COLORREF> alone = rowImagePixels(view(), client.right, client.bottom);
        saveArtifact(view().rowImageDC(), 300, 220, grid ? "treectrl-cells-alone-grid" : "treectrl-cells-alone");
        control().invalidateCell(row(1), -1, true);
        pump();
        EXPECT_EQ(cellPasses + 1, view().cellPassCount());
        const std::vector<COLORREF> whole = rowImagePixels(view(), client.right, client.bottom);
        int differ = 0;
        for (size_t i = 0; i < alone.size(); ++i)
            differ += alone[i] != whole[i];
        EXPECT_EQ(0, differ) << "pixels unlike the whole pass";
        EXPECT_EQ(GetTextColor(view().rowImageDC()), widget->text);
    }
    std::string png = kvtest::takeScreenshot(host().m_hWnd, "treectrl-cells-alone-window");
    EXPECT_FALSE(png.empty());
}

} // namespace
