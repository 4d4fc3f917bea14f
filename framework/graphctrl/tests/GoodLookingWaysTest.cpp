// Tidy ways between rectangles: facing sides, one bend, U-ways, loops, nested and overlapping
// rectangles, and ways between two border points.
#include <gtest/gtest.h>

#include "Printers.h"
#include "zfw/graph/Geom.h"

using namespace Zfw::Graph;

namespace {

PointList way(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2)
{
    PointList out{CPoint(-99, -99)}; // cleared by the entry point
    EXPECT_TRUE(Geom::getTwoRectsGoodLookingWay_HV(r1, p1, r2, p2, out));
    EXPECT_TRUE(Geom::isChainHorzVert(out));
    return out;
}

TEST(GoodLookingWaysTest, WidestFreeGapAndItsMiddle)
{
    Geom::Coordinates set;
    Geom::collectLinePoints(0, 100, true, 7, {CPoint(20, 7), CPoint(50, 7), CPoint(60, 8), CPoint(200, 7)}, set);
    EXPECT_EQ((Geom::Coordinates{0, 20, 50, 100}), set);
    long lo = 0, hi = 0;
    ASSERT_TRUE(Geom::findWidestFreeGap(set, lo, hi));
    EXPECT_EQ(51, lo);
    EXPECT_EQ(99, hi);
    // Equal gaps: the first wins; neighbours leave no gap.
    ASSERT_TRUE(Geom::findWidestFreeGap({0, 10, 20}, lo, hi));
    EXPECT_EQ(1, lo);
    EXPECT_FALSE(Geom::findWidestFreeGap({4, 5, 6}, lo, hi));
    EXPECT_FALSE(Geom::findWidestFreeGap({4}, lo, hi));
    EXPECT_FALSE(Geom::findWidestFreeGap({}, lo, hi));
    // Side points are added to a set that is not cleared.
    Geom::Coordinates side{1};
    Geom::collectSidePoints(CRect(0, 0, 100, 50), 1, 0, 30, {CPoint(100, 30), CPoint(100, 31), CPoint(99, 5)}, side);
    EXPECT_EQ((Geom::Coordinates{1, 30}), side);
}

TEST(GoodLookingWaysTest, DetachedRectangles)
{
    CRect left(0, 0, 100, 50);
    // Facing sides with the y overlap [20, 50]: the middle of [21, 49].
    EXPECT_EQ((PointList{CPoint(100, 35), CPoint(200, 35)}), way(left, {}, CRect(200, 20, 300, 80), {}));
    // A taken point at y 30 leaves [21, 29] and [31, 49]: the wider one.
    EXPECT_EQ((PointList{CPoint(100, 40), CPoint(200, 40)}),
              way(left, {CPoint(100, 30)}, CRect(200, 20, 300, 80), {}));
    // Seen from the other rectangle the way runs back.
    EXPECT_EQ((PointList{CPoint(200, 35), CPoint(100, 35)}), way(CRect(200, 20, 300, 80), {}, left, {}));
    // Facing horizontal sides.
    EXPECT_EQ((PointList{CPoint(50, 50), CPoint(50, 100)}), way(left, {}, CRect(0, 100, 100, 150), {}));
    // Diagonal: the first workable side pair is right / top.
    EXPECT_EQ((PointList{CPoint(100, 25), CPoint(250, 25), CPoint(250, 100)}),
              way(left, {}, CRect(200, 100, 300, 150), {}));
}

TEST(GoodLookingWaysTest, UWaysRoundEqualSides)
{
    PointList out;
    // Right sides, y ranges apart: at 10 beyond the outer side.
    ASSERT_TRUE(Geom::getRightSidesWay_HV(CRect(0, 0, 100, 50), {}, CRect(0, 100, 80, 150), {}, out));
    EXPECT_EQ((PointList{CPoint(100, 25), CPoint(110, 25), CPoint(110, 125), CPoint(80, 125)}), out);
    // Top sides whose x ranges overlap: r2's top beyond r1's range, 10 above r1.
    out.clear();
    ASSERT_TRUE(Geom::getTopSidesWay_HV(CRect(0, 20, 100, 50), {}, CRect(50, 40, 200, 80), {}, out));
    EXPECT_EQ((PointList{CPoint(50, 20), CPoint(50, 10), CPoint(150, 10), CPoint(150, 40)}), out);
    // The same with the rectangles exchanged runs the other way.
    out.clear();
    ASSERT_TRUE(Geom::getTopSidesWay_HV(CRect(50, 40, 200, 80), {}, CRect(0, 20, 100, 50), {}, out));
    EXPECT_EQ((PointList{CPoint(150, 40), CPoint(150, 10), CPoint(50, 10), CPoint(50, 20)}), out);
    // r1 covering r2's whole top leaves no part of it.
    out.clear();
    EXPECT_FALSE(Geom::getTopSidesWay_HV(CRect(0, 20, 300, 50), {}, CRect(50, 40, 200, 80), {}, out));
    EXPECT_TRUE(out.empty());
}

TEST(GoodLookingWaysTest, LoopsOnEqualRectangles)
{
    // At the top edge of the plane the top is skipped: the right side, d = 25, then e = 12.
    EXPECT_EQ((PointList{CPoint(100, 25), CPoint(113, 25), CPoint(113, 12), CPoint(100, 12)}),
              way(CRect(0, 0, 100, 50), {}, CRect(0, 0, 100, 50), {}));
    EXPECT_EQ((PointList{CPoint(50, 100), CPoint(50, 75), CPoint(25, 75), CPoint(25, 100)}),
              way(CRect(0, 100, 100, 150), {}, CRect(0, 100, 100, 150), {}));
}

TEST(GoodLookingWaysTest, NestedAndOverlappingRectangles)
{
    // r2 inside r1 sharing the top line: the top is skipped, the right side is used.
    EXPECT_EQ((PointList{CPoint(100, 25), CPoint(60, 25)}), way(CRect(0, 0, 100, 100), {}, CRect(20, 0, 60, 50), {}));
    // r1 inside r2: the way still runs from r1 to r2.
    EXPECT_EQ((PointList{CPoint(60, 25), CPoint(100, 25)}), way(CRect(20, 0, 60, 50), {}, CRect(0, 0, 100, 100), {}));
    // Partial overlap: a one-bend way first.
    EXPECT_EQ((PointList{CPoint(100, 25), CPoint(125, 25), CPoint(125, 50)}),
              way(CRect(0, 0, 100, 100), {}, CRect(50, 50, 150, 150), {}));
    // The same rows: no bend, a U-way over the free parts of the two tops.
    EXPECT_EQ((PointList{CPoint(24, 10), CPoint(24, 0), CPoint(125, 0), CPoint(125, 10)}),
              way(CRect(0, 10, 100, 50), {}, CRect(50, 10, 150, 50), {}));
    long lo = 0, hi = 0;
    EXPECT_FALSE(Geom::getSideFreeRange(CRect(10, 10, 20, 20), 0, CRect(0, 0, 30, 30), lo, hi)); // both ends covered
    ASSERT_TRUE(Geom::getSideFreeRange(CRect(0, 0, 100, 50), 1, CRect(50, 30, 150, 80), lo, hi));
    EXPECT_EQ(0, lo);
    EXPECT_EQ(29, hi);
}

TEST(GoodLookingWaysTest, WaysBetweenTwoBorderPoints)
{
    PointList out{CPoint(1, 1)};
    CRect r1(0, 0, 100, 50), r2(0, 100, 80, 150);
    ASSERT_TRUE(Geom::getRectPointRectPointGoodLookingWay_HV(r1, CPoint(100, 20), r2, CPoint(80, 120), out));
    EXPECT_EQ((PointList{CPoint(110, 20), CPoint(110, 120), CPoint(80, 120)}), out);
    // Bottom sides: the same turned, at 10 below the lower one.
    ASSERT_TRUE(Geom::getRectPointRectPointGoodLookingWay_HV(CRect(0, 0, 50, 100), CPoint(20, 100),
                                                             CRect(100, 0, 150, 80), CPoint(120, 80), out));
    EXPECT_EQ((PointList{CPoint(20, 110), CPoint(120, 110), CPoint(120, 80)}), out);
    // One point blocked (its step outwards lands in the other rectangle): the line between
    // the two right sides, or just q2 at the same height.
    CRect a(0, 0, 50, 50), b(51, 0, 100, 50);
    ASSERT_TRUE(Geom::getRectPointRectPointGoodLookingWay_HV(a, CPoint(50, 30), b, CPoint(100, 20), out));
    EXPECT_EQ((PointList{CPoint(75, 30), CPoint(75, 20), CPoint(100, 20)}), out);
    ASSERT_TRUE(Geom::getRectPointRectPointGoodLookingWay_HV(a, CPoint(50, 20), b, CPoint(100, 20), out));
    EXPECT_EQ((PointList{CPoint(100, 20)}), out);
    // Both blocked (a point inside the other's rectangle): 10 before the nearer side.
    ASSERT_TRUE(Geom::getRectPointRectPointGoodLookingWay_HV(CRect(20, 10, 60, 40), CPoint(60, 20), r1,
                                                             CPoint(100, 30), out));
    EXPECT_EQ((PointList{CPoint(50, 20), CPoint(50, 30), CPoint(100, 30)}), out);
    ASSERT_TRUE(Geom::getRectPointRectPointGoodLookingWay_HV(r1, CPoint(5, 5), r2, CPoint(5, 5), out));
    EXPECT_EQ((PointList{CPoint(5, 5)}), out);
    EXPECT_FALSE(Geom::getRectPointRectPointGoodLookingWay_HV(r1, CPoint(100, 20), r2, CPoint(0, 120), out));
    EXPECT_FALSE(Geom::getRectPointRectPointGoodLookingWay_HV(r1, CPoint(50, 20), r2, CPoint(80, 120), out));
    EXPECT_FALSE(Geom::getRectPointRectGoodLookingWay_HV(r1, CPoint(100, 20), r2, {}, out));
}

} // namespace
