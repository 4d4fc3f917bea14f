// CRect, CPoint, CSize.
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

// The half-open rule lets adjoining rectangles share an edge without both claiming a point on it.
TEST(MfcGeometry, PtInRectIncludesLeftTopAndExcludesRightBottom)
{
    //   10       20
    // 5  +--------+
    //    |        |
    // 15 +--------+
    const CRect rect(10, 5, 20, 15);
    struct Case
    {
        int x, y;
        BOOL inside;
    } cases[] = {
        {10, 5, TRUE},   {19, 14, TRUE}, {15, 10, TRUE},  // corners that belong, centre
        {20, 10, FALSE}, {15, 15, FALSE}, {20, 15, FALSE}, // right edge, bottom edge, corner
        {9, 10, FALSE},  {15, 4, FALSE},                    // just outside left and top
    };
    for (const Case& c : cases)
        EXPECT_EQ(rect.PtInRect(CPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(CRect(20, 15, 10, 5).PtInRect(CPoint(15, 10)));  // not normalised: empty
}

TEST(MfcGeometry, RectangleArithmetic)
{
    CRect rect(CPoint(1, 2), CSize(10, 20));
    EXPECT_EQ(rect, CRect(1, 2, 11, 22));
    EXPECT_EQ(rect.Width(), 10);
    EXPECT_EQ(rect.Size(), CSize(10, 20));
    // The centre is the mean of opposite edges: (1 + 11) / 2 = 6 and (2 + 22) / 2 = 12.
    EXPECT_EQ(rect.CenterPoint(), CPoint(6, 12));
    rect.OffsetRect(CPoint(-1, -2));
    EXPECT_EQ(rect.TopLeft(), CPoint(0, 0));
    // Each side moves inwards, so the width shrinks by twice the first argument and the height by
    // twice the second: 10 becomes 8 and 20 becomes 16.
    rect.DeflateRect(1, 2);
    EXPECT_EQ(rect, CRect(1, 2, 9, 18));

    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
    EXPECT_TRUE((CRect(0, 0, 10, 10) & CRect(10, 0, 20, 10)).IsRectNull());  // touching: empty
    EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(), CRect(0, 0, 10, 10));            // empty ignored
    CRect swapped(10, 10, 0, 0);
    swapped.NormalizeRect();
    EXPECT_EQ(swapped, CRect(0, 0, 10, 10));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    // Each coordinate travels as a 16-bit word, so -3 arrives as 0xFFFD and must be sign-extended;
    // otherwise x would read 65533.
    EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
}

} // namespace
