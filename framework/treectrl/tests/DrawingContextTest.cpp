/*
 * Checks how a DrawingContext row stores, measures, clips and draws its cells. FakeMeasurer
 * supplies fixed character widths, so the expected pixel counts can be worked out by hand: three
 * letters are 18 px, three dots 9 px. The row keeps using the view it was built on, so a test can
 * change the fake's mode fields between calls and see the next answer change.
 */
#include <gtest/gtest.h>

#include "FakeMeasurer.h"
#include "zfw/ctrl/DrawingContext.h"

using namespace Zfw::Ctrl;

namespace {

string w(const wchar_t* text) { return string(std::wstring(text)); }

// lastGlyph is inclusive, hence the + 1: glyphs 0 to 2 give three characters. A hidden fragment
// becomes a dash.
std::wstring fragmentText(const TextFragment& f)
{
    if (!f.visible)
        return L"-";
    return std::wstring(f.chars + f.firstGlyph, static_cast<size_t>(f.lastGlyph - f.firstGlyph + 1));
}

// Joins the three fragments of cell 0 with bars, so one comparison covers the whole clipping
// result: a|...|f is leading text, dots and trailing text.
std::wstring clipped(DrawingContext& row, unsigned long line = 0)
{
    ClipOutput out;
    row.computeClipOutput(0, line, out);
    return fragmentText(out.fragments[0]) + L"|" + fragmentText(out.fragments[1]) + L"|" +
           fragmentText(out.fragments[2]);
}

class Widget : public ICellDrawer {
public:
    void drawCell(CDC*, CRect*, CSize*) override { ++drawn; }
    unsigned long getMinCellHeightLines() override { return 2; }
    unsigned long getMinCellWidthPixels() override { return 50; }
    void onSetFocus() override { focused = true; }
    void onKillFocus() override { focused = false; }
    int drawn = 0;
    bool focused = false;
};

CellStyle clipStyle(int mode)
{
    CellStyle style;
    style.clipMode = mode;
    return style;
}

} // namespace

// A new row already holds one 10 px cell. The first insertion takes that cell over instead of
// adding a second, so the count stays at 1.
TEST(DrawingContext, PlaceholderColumnIsReusedAndRestored)
{
    FakeMeasurer view;
    DrawingContext row(&view);
    EXPECT_EQ(row.getCellCount(), 1u);
    EXPECT_EQ(row.getCellWidth(0), 10);
    row.insertTextCell(0, 40, 2, 1, CellStyle{}, nullptr, w(L"abc"));
    EXPECT_EQ(row.getCellCount(), 1u);
    EXPECT_FALSE(row.isPlaceholderOnly());
    EXPECT_EQ(row.getCellWidth(0), 40);
    EXPECT_EQ(row.getAlignment(0), 1);

    row.insertTextCell(5, 30, 5, 0, CellStyle{}, nullptr, w(L"x"));
    row.insertTextCell(1, 20, 5, 0, CellStyle{}, nullptr, w(L"y"));
    EXPECT_EQ(row.getCellCount(), 3u);
    string text;
    row.getCellText(1, text);
    EXPECT_EQ(text.convertToWide(), L"y");
    row.removeCell(0, 99); // several columns: nothing
    EXPECT_EQ(row.getCellCount(), 3u);
    // Going from the highest index down keeps the remaining indices valid. Removing the last cell
    // leaves a placeholder instead of an empty row, and the second argument, 15, becomes its
    // width.
    row.removeCell(2, 0);
    row.removeCell(1, 0);
    row.removeCell(0, 15);
    EXPECT_EQ(row.getCellCount(), 1u);
    EXPECT_TRUE(row.isPlaceholderOnly());
    EXPECT_EQ(row.getCellWidth(0), 15);
}

TEST(DrawingContext, ClipsWithDotsAtTheEndInTheMiddleOrAtTheStart)
{
    FakeMeasurer view;
    DrawingContext row(&view);
    // Six characters of 6 px; "..." is 9 px.
    struct Case { int mode; int width; const wchar_t* text; const wchar_t* expected; } cases[] = {
        {ClipInMiddle, 9 + 12, L"abcdef", L"a|...|f"},
        {ClipAtEnd, 9 + 12, L"abcdef", L"ab|...|-"},
        {ClipAtStart, 9 + 12, L"abcdef", L"...|ef|-"},
        {ClipInMiddle, 9 + 6, L"ab", L"ab|-|-"},    // fits
        {ClipInMiddle, 9 + 5, L"abc", L"a|..|-"},    // middle does not fit: end mode
        {ClipInMiddle, 9, L"ab", L"a|.|-"},          // two characters: clipped at the end
        {ClipAtEnd, 5, L"abcdef", L"-|-|-"},         // nothing fits
        {ClipAtEnd, 36, L"abcdef", L"abcdef|-|-"},
    };
    // At 21 px three dots leave 12 px: two characters at one end, or one at each end. At 14 px a
    // character plus three dots (15 px) is too wide, so two dots (12 px) are used. At 9 px one
    // character and one dot fit exactly. At 5 px no character fits, and then no dots are shown
    // either.
    for (const auto& c : cases) {
        row.setCellTextWithParams(0, w(c.text), 0, clipStyle(c.mode), nullptr);
        row.setCellWidth(0, c.width);
        EXPECT_EQ(clipped(row), c.expected) << c.text << " in " << c.width;
    }

    // In columns mode, 40 px less the 40 px indent leaves nothing. Outside it the scroll position
    // is added: 40 + 36 - 40 = 36 px, exactly six characters.
    row.setCellTextWithParams(0, w(L"abcdef"), 0, clipStyle(ClipAtEnd), nullptr);
    row.setCellWidth(0, 40);
    row.setCellIndent(0, 40);
    EXPECT_EQ(clipped(row), L"-|-|-"); // the indent takes the whole width
    view.columnsMode = false;
    view.scrollPos = 36; // outside columns mode the scroll position widens the cell
    EXPECT_EQ(clipped(row), L"abcdef|-|-");
}

// An unclipped text uses the first fragment alone. Its widthPx is the measured 3 * 6 = 18, not the
// cell's 100, and lastGlyph is an index, not a count.
TEST(DrawingContext, WholeLineFragmentFields)
{
    FakeMeasurer view;
    DrawingContext row(&view);
    row.setCellTextWithParams(0, w(L"abc"), 0, CellStyle{}, nullptr);
    row.setCellWidth(0, 100);
    ClipOutput out;
    row.computeClipOutput(0, 0, out);
    EXPECT_TRUE(out.fragments[0].visible);
    EXPECT_EQ(out.fragments[0].offsetX, 0);
    EXPECT_EQ(out.fragments[0].firstGlyph, 0);
    EXPECT_EQ(out.fragments[0].lastGlyph, 2);
    EXPECT_EQ(out.fragments[0].widthPx, 18);
    EXPECT_FALSE(out.fragments[1].visible);
    EXPECT_FALSE(out.fragments[2].visible);
}

TEST(DrawingContext, MeasuresLinesInSingleAndMultiLineMode)
{
    FakeMeasurer view;
    DrawingContext row(&view);
    // In single-line mode the line break is measured as one zero unit, so the fake counts three
    // units of 6 px, although the line count is 2.
    row.setCellText(0, w(L"a\r\nb"), nullptr);
    EXPECT_EQ(row.getLineCount(0), 2u);
    EXPECT_EQ(row.getFirstLineWidth(0), 18); // a, 0, b
    EXPECT_EQ(view.measured, std::wstring(L"a\0b", 3));

    view.multiLine = true;
    // A lone \r and a lone \n each end a line, giving widths 12, 24 and 6. Content width is the
    // widest line; the indent of 3 is added on top, so 27 px is just enough and 26 is not.
    row.setCellText(0, w(L"ab\rwxyz\nc"), nullptr);
    EXPECT_EQ(row.getFirstLineWidth(0), 12);
    EXPECT_EQ(row.getContentWidth(0), 24);
    row.setCellIndent(0, 3);
    EXPECT_EQ(row.getRequiredWidth(0), 27);
    EXPECT_EQ(row.getRequiredFirstLineWidth(0), 15);
    row.setCellWidth(0, 27);
    EXPECT_TRUE(row.isCellFullyVisible(0));
    row.setCellWidth(0, 26);
    EXPECT_FALSE(row.isCellFullyVisible(0));
    EXPECT_EQ(row.getRowLines(), 3u);
    EXPECT_TRUE(row.isRowLinesValid());
    row.setCellText(0, w(L"one"), nullptr);
    EXPECT_FALSE(row.isRowLinesValid());
    EXPECT_EQ(row.getRowLines(), 1u);
}

// Rows with equal text and style share one cache entry. The style is part of the key, so turning
// bold on gives the second row an entry of its own and leaves the first row's text current.
TEST(DrawingContext, TextCacheSharesEqualTextsAndKeys)
{
    FakeMeasurer view;
    ztk::auto_ptr<TextCache> cache(new TextCache);
    {
        DrawingContext first(&view), second(&view);
        CellStyle bold;
        bold.bold = true;
        first.setCellTextWithParams(0, w(L"same"), 0, CellStyle{}, cache.get());
        second.setCellTextWithParams(0, w(L"same"), 0, CellStyle{}, cache.get());
        EXPECT_EQ(cache->size(), 1);
        second.updateCellParams(0, bold, cache.get()); // re-keyed: a text of its own
        EXPECT_EQ(cache->size(), 2);
        // isItalic starts as true, so the check below fails if getFontStyle does not write it.
        bool isBold = false, isItalic = true;
        second.getFontStyle(0, isBold, isItalic);
        EXPECT_TRUE(isBold);
        EXPECT_FALSE(isItalic);
        EXPECT_TRUE(first.isTextCurrent(0));
        EXPECT_TRUE(first.allTextsCurrent());
    }
    EXPECT_EQ(cache->size(), 2); // the cache keeps what it measured
    // The new row has the default style and finds the plain entry left by the earlier rows, so
    // nothing is added.
    DrawingContext third(&view);
    third.setCellText(0, w(L"same"), cache.get());
    EXPECT_EQ(cache->size(), 2);
    cache.reset(); // the row keeps its text when the cache goes
    string text;
    third.getCellText(0, text);
    EXPECT_EQ(text.convertToWide(), L"same");
}

TEST(DrawingContext, CellParametersAndNeutralAnswers)
{
    FakeMeasurer view;
    DrawingContext row(&view);
    CellStyle style;
    style.colors[5] = 0x123456;
    style.cornerMark = true;
    style.editFlag = false;
    row.setCellTextWithParams(0, w(L"..., "), 0, style, nullptr);
    EXPECT_EQ(row.getCellColor(5, 0), 0x123456u);
    EXPECT_EQ(row.getCellColor(6, 0), 0u);
    EXPECT_EQ(row.getCellColor(0, 3), 0u);
    EXPECT_TRUE(row.hasCornerMark(0));
    EXPECT_FALSE(row.getEditFlag(0));
    EXPECT_FALSE(row.hasWordCharacters(0));
    EXPECT_TRUE(row.areParamsCurrent(0));
    row.invalidateAllParams();
    EXPECT_FALSE(row.areParamsCurrent(0));
    row.setCellText(0, w(L"x1"), nullptr);
    EXPECT_TRUE(row.hasWordCharacters(0));
    EXPECT_EQ(row.getTextLength(0), 2u);
    EXPECT_EQ(row.getCellWidth(7), 0);
    EXPECT_FALSE(row.isCellFullyVisible(7));
    // Filled beforehand to show that asking for a missing cell clears the output string.
    string none(std::wstring(L"old"));
    row.getCellText(7, none);
    EXPECT_TRUE(none.empty());
}

TEST(DrawingContext, WidgetCellsCarryWidthAndIndentAcrossKinds)
{
    FakeMeasurer view;
    DrawingContext row(&view);
    ztk::auto_ptr<Widget> widget(new Widget);
    row.insertTextCell(0, 80, 4, 0, CellStyle{}, nullptr, w(L"t"));
    // Changing the kind of a cell keeps its width and indent, here and on the way back to text.
    // Line count and content width now come from the widget; 50 + 4 px fit into 80, so it is fully
    // visible.
    row.setCellControl(0, true, 2, widget.get(), nullptr);
    EXPECT_TRUE(row.isControlCell(0));
    EXPECT_EQ(row.getCellWidth(0), 80);
    EXPECT_EQ(row.getCellIndent(0), 4);
    EXPECT_EQ(row.getLineCount(0), 2u);
    EXPECT_EQ(row.getContentWidth(0), 50);
    EXPECT_TRUE(row.isCellFullyVisible(0));
    EXPECT_TRUE(row.areParamsCurrent(0));
    EXPECT_EQ(row.getCellHandler(0), nullptr); // draw-only
    row.cellSetFocus(0);
    EXPECT_TRUE(widget->focused);
    row.drawControl(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(widget->drawn, 1);
    EXPECT_EQ(row.getRowLines(), 2u);

    row.setCellText(0, w(L"back"), nullptr);
    EXPECT_FALSE(row.isControlCell(0));
    EXPECT_EQ(row.getCellWidth(0), 80);
    EXPECT_EQ(row.getCellIndent(0), 4);

    DrawingContext fresh(&view);
    fresh.insertControlCell(0, 60, 0, 0, true, widget.get(), nullptr);
    EXPECT_EQ(fresh.getCellCount(), 1u); // the placeholder became the widget cell
    EXPECT_TRUE(fresh.isControlCell(0));
}
