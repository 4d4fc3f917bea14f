#include <windows.h>

#include <gtest/gtest.h>

#include "zfw/ctrl/TreeGeometry.h"

using namespace Zfw::Ctrl::Geometry;

TEST(TreeGeometry, LineHeightFollowsTheFontAndBoxesAreOdd)
{
    EXPECT_EQ(11, lineHeightForFont(7));
    EXPECT_EQ(12, lineHeightForFont(8));
    EXPECT_EQ(17, lineHeightForFont(13));
    EXPECT_EQ(9, boxSizeForLine(17));
    EXPECT_EQ(5, boxSizeForLine(9));
    EXPECT_EQ(7, boxSizeForLine(11)); // 6 rounded up to odd
    EXPECT_EQ(7, boxSizeForLine(12));
}

TEST(TreeGeometry, WheelSettingOfNoneOrPagesGivesThreeLines)
{
    EXPECT_EQ(3u, wheelLinesFromSetting(0));
    EXPECT_EQ(3u, wheelLinesFromSetting(WHEEL_PAGESCROLL));
    EXPECT_EQ(5u, wheelLinesFromSetting(5));
}

TEST(TreeGeometry, PartlyVisibleLastLineCountsOnlyWhenRoomIsFractional)
{
    // 10.5 lines of room: lines 0..10 are visible; exactly 10: lines 0..9.
    EXPECT_TRUE(isLineVisible(10, 0, 10.5));
    EXPECT_FALSE(isLineVisible(11, 0, 10.5));
    EXPECT_TRUE(isLineVisible(9, 0, 10.0));
    EXPECT_FALSE(isLineVisible(10, 0, 10.0));
    EXPECT_FALSE(isLineVisible(4, 5, 10.0));
}

TEST(TreeGeometry, PlusBoxHitEndsOnePixelInsideItsEdge)
{
    // A 9-pixel box centred at (20, 8): 3 pixels from the centre hit, 4 (the outline) do not.
    EXPECT_TRUE(isOnPlusBox(23, 8, 20, 8, 9));
    EXPECT_TRUE(isOnPlusBox(17, 11, 20, 8, 9));
    EXPECT_FALSE(isOnPlusBox(24, 8, 20, 8, 9));
    EXPECT_FALSE(isOnPlusBox(20, 4, 20, 8, 9));
    EXPECT_TRUE(isOnCheckBox(30, 8, 30, 8, 9));
    EXPECT_TRUE(isOnCheckBox(38, 11, 30, 8, 9));
    EXPECT_FALSE(isOnCheckBox(39, 8, 30, 8, 9));
    EXPECT_FALSE(isOnCheckBox(30, 12, 30, 8, 9));
}

TEST(TreeGeometry, IndentationPlacesBoxesImagesAndText)
{
    IndentSettings s;
    s.lineHeight = 17;
    s.plusBoxSize = s.checkBoxSize = s.imageSlotWidth = 9;
    s.imageSlotWidth = 16;
    // Mode 2: margin 10, base(j) = 17 j + 6.
    TreeIndent root = treeIndent(s, 0);
    EXPECT_EQ(6, root.plusCentre);
    EXPECT_EQ(2, root.plusLeft);
    EXPECT_EQ(23 - 4, root.checkLeft);
    EXPECT_EQ(19 + 9 + 5, root.imageLeft);
    EXPECT_EQ(33 + 16 + 5, root.textLeft);
    TreeIndent child = treeIndent(s, 1);
    EXPECT_EQ(23, child.plusCentre);
    // Mode 1: the root level has no indent step of its own.
    s.treeLinesMode = 1;
    EXPECT_EQ(6, treeIndent(s, 1).plusCentre);
    EXPECT_EQ(6 - 4, treeIndent(s, 0).checkLeft);
    // Nothing shown: base(j) = 17 j + 1; the hidden check box still takes half its side.
    s.treeLinesMode = 0;
    s.checkBoxes = s.images = false;
    EXPECT_EQ(1 - 4 + 5, treeIndent(s, 0).textLeft);
    EXPECT_EQ(18 - 4 + 5, treeIndent(s, 1).textLeft);
}

TEST(TreeGeometry, AlignmentInSpan)
{
    struct Case {
        int alignment, width, left, right, expectLeft, expectRight;
    } cases[] = {
        {0, 10, 0, 99, 0, 9},    {1, 10, 0, 100, 45, 54}, {2, 10, 0, 99, 89, 99},
        {7, 10, 0, 99, 0, 99},   // other values take the whole span
        {2, 150, 0, 99, 0, 99},  // wider than the cell: from the left edge
        {0, 99, 0, 99, 0, 99},   // exactly the span
    };
    for (const Case& c : cases) {
        auto [left, right] = alignInSpan(c.alignment, c.width, c.left, c.right);
        EXPECT_EQ(c.expectLeft, left) << c.alignment << " " << c.width;
        EXPECT_EQ(c.expectRight, right) << c.alignment << " " << c.width;
    }
}

TEST(TreeGeometry, MonitorRuleKeepsSpanOnOneMonitor)
{
    std::vector<std::pair<int, int>> one{{0, 1023}};
    EXPECT_EQ(0, monitorShift(one, 100, 500));
    EXPECT_EQ(1023 - 1100, monitorShift(one, 900, 1100));
    std::vector<std::pair<int, int>> two{{1024, 2047}, {0, 1023}}; // given right first
    EXPECT_EQ(0, monitorShift(two, 100, 500));
    EXPECT_EQ(1024 - 1100, monitorShift(two, 900, 1100));      // across the seam
    EXPECT_EQ(2047 - 2100, monitorShift(two, 1900, 2100));     // past the right monitor
    EXPECT_EQ(0, monitorShift(two, 1100, 1500));
    EXPECT_EQ(0, monitorShift({}, 0, 5000));
}

TEST(TreeGeometry, SortArrowInAFifteenPixelFont)
{
    int arrowLeft = 0;
    std::vector<Segment> up = sortArrow(10, 100, 0, 20, 15, false, arrowLeft);
    ASSERT_EQ(5u, up.size());
    EXPECT_EQ(100 - 10 + 1, arrowLeft);
    EXPECT_EQ(10, up[0].x2 - up[0].x1); // the widest line: 2 x 5 pixels
    EXPECT_GT(up[0].y, up[4].y);        // ascending: widest at the bottom, apex up
    EXPECT_EQ(2, up[4].x2 - up[4].x1);
    std::vector<Segment> down = sortArrow(10, 100, 0, 20, 15, true, arrowLeft);
    EXPECT_LT(down[0].y, down[4].y);    // descending: apex down
    EXPECT_EQ(up[4].y, down[0].y);
    // A narrow caption keeps the arrow at its left; a tiny font still gives two lines.
    EXPECT_EQ(2u, sortArrow(50, 52, 0, 10, 4, false, arrowLeft).size());
    EXPECT_EQ(50, arrowLeft);
}

TEST(TreeGeometry, FitColumnWidthWithFullRowNeeds)
{
    struct Case {
        int needed, fullRow, width, total, expected;
    };
    const Case cases[] = {
        {80, 0, 50, 200, 80},     // narrower than its content, no full-row need
        {80, 300, 50, 200, 150},  // the full-row shortfall (100) beats the content's (30)
        {80, 230, 50, 200, 80},   // the content's shortfall (30) beats the full row's (30): equal
        {50, 260, 50, 200, 110},  // fits, but the full row wants 60 more
        {50, 0, 50, 200, 50},
        {30, 0, 50, 200, 30},     // wider than needed: shrinks to the content
        {30, 190, 50, 200, 40},   // shrinks only as far as the full row allows
        {30, 250, 50, 200, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fitColumnWidth(c.needed, c.fullRow, c.width, c.total))
            << c.needed << " " << c.fullRow << " " << c.width << " " << c.total;
}

TEST(TreeGeometry, DragThresholdAroundAPress)
{
    EXPECT_TRUE(insideDragThreshold(100, 50, 104, 50));
    EXPECT_TRUE(insideDragThreshold(100, 50, 100, 52));
    EXPECT_TRUE(insideDragThreshold(100, 50, 95, 47));
    EXPECT_FALSE(insideDragThreshold(100, 50, 105, 50));
    EXPECT_FALSE(insideDragThreshold(100, 50, 100, 53));
    EXPECT_FALSE(insideDragThreshold(100, 50, 94, 50));
}
