// The plane geometry's edge rules: inclusive against strict edges, tie orders, truncating
// division, the perimeter walk, and intersections.
#include <gtest/gtest.h>

#include "Printers.h"
#include "zfw/graph/Geom.h"

using namespace Zfw::Graph;

namespace {

// Compares the Geom functions with hand-worked integer coordinates, where y grows downwards and a
// border coordinate belongs to the shape. The tests share no state, so they can run in any order.
// Simple rules are checked call by call, while rules with many variants run from local tables of
// inputs and expected answers. Most functions answer through reference parameters, which several
// tests reuse or preset so that a flag left unwritten shows up. The perimeter test also feeds one
// function's result into its inverse.
TEST(GeomTest, EdgesCountForInButNotForInside)
{
    CRect r(0, 0, 10, 10);
    EXPECT_TRUE(Geom::isPointInRect(CPoint(10, 10), r));
    EXPECT_FALSE(Geom::isPointInsideRect(CPoint(10, 10), r));
    EXPECT_TRUE(Geom::isPointInsideRect(CPoint(1, 9), r));
    EXPECT_TRUE(Geom::isPointOnRect_HV(CPoint(10, 4), r));
    // The point is at the height of the bottom side but one unit past its right end, so matching a
    // side's line is not enough; the range along the side counts too.
    EXPECT_FALSE(Geom::isPointOnRect_HV(CPoint(11, 10), r));

    bool inside = false, border = false, outside = false;
    Geom::getPointAndRectDisposition(CPoint(0, 5), r, inside, border, outside);
    EXPECT_TRUE(border && !inside && !outside);
    // border is still true from the call before, so the function has to clear the flags that do
    // not apply as well as set outside.
    Geom::getPointAndRectDisposition(CPoint(-1, 5), r, inside, border, outside);
    EXPECT_TRUE(outside && !inside && !border);

    // A corner counts for the first side in the order top, right, bottom, left; Ex sets both.
    bool top = false, right = false, bottom = false, left = false;
    Geom::getPointOnRectPosition(CPoint(10, 10), r, top, right, bottom, left);
    EXPECT_TRUE(right && !top && !bottom && !left);
    Geom::getPointOnRectPositionEx(CPoint(10, 10), r, top, right, bottom, left);
    EXPECT_TRUE(right && bottom && !top && !left);

    // Touching rectangles are not detached; detached by space needs a gap of two.
    EXPECT_FALSE(Geom::areRectsDetached(r, CRect(10, 0, 20, 10)));
    EXPECT_TRUE(Geom::areRectsDetached(r, CRect(11, 0, 20, 10)));
    // The space must hold a whole free coordinate: between 10 and 12 there is 11, between 10 and
    // 11 there is none.
    EXPECT_TRUE(Geom::areRectsDetachedBySpace(r, CRect(12, 0, 20, 10)));
    EXPECT_FALSE(Geom::areRectsDetachedBySpace(r, CRect(11, 0, 20, 10)));
    EXPECT_TRUE(Geom::isRectInRect(r, CRect(0, 2, 10, 8)));
    // Top and bottom are strictly within, but the left and right sides coincide at 0 and 10. One
    // shared side is enough to fail the strict test.
    EXPECT_FALSE(Geom::isRectInsideRect(r, CRect(0, 2, 10, 8)));
    EXPECT_TRUE(Geom::isRectInsideRect(r, CRect(1, 2, 9, 8)));
}

TEST(GeomTest, SegmentsAndIntervals)
{
    EXPECT_TRUE(Geom::isPointOnSegment(CPoint(0, 0), CPoint(10, 10), CPoint(5, 5)));
    // (20, 20) is on the same straight line but past the end, so collinearity alone must not be
    // accepted.
    EXPECT_FALSE(Geom::isPointOnSegment(CPoint(0, 0), CPoint(10, 10), CPoint(20, 20)));
    // The ends are given larger first; the answer must not depend on their order.
    EXPECT_TRUE(Geom::isPointOnSegment_HV(CPoint(0, 10), CPoint(0, 0), CPoint(0, 3)));
    EXPECT_FALSE(Geom::isPointOnSegment_HV(CPoint(0, 0), CPoint(0, 10), CPoint(1, 3)));

    // The presets are the opposite of the first expected answer. The second call then starts with
    // clockwise true and must reset it, because three points in line have no turn.
    bool collinear = true, clockwise = false;
    Geom::isClockWise(CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), collinear, clockwise); // right, then down
    EXPECT_TRUE(clockwise);
    EXPECT_FALSE(collinear);
    Geom::isClockWise(CPoint(0, 0), CPoint(10, 0), CPoint(20, 0), collinear, clockwise);
    EXPECT_TRUE(collinear);
    EXPECT_FALSE(clockwise);

    // The second interval is given backwards as 12 to 5. Once ordered it shares 5 to 10 with the
    // first.
    EXPECT_TRUE(Geom::areTwoSegmentsIntersected_HV(0L, 10L, 12L, 5L));
    EXPECT_TRUE(Geom::areTwoSegmentsIntersected_HV(0L, 10L, 3L, 4L)); // b inside a
    EXPECT_FALSE(Geom::areTwoSegmentsIntersected_HV(0L, 10L, 11L, 20L));
    EXPECT_TRUE(Geom::areTwoSegmentsIntersected(CPoint(0, 0), CPoint(10, 10), CPoint(0, 10), CPoint(10, 0)));
    // The bounding boxes overlap, yet the segments do not meet: x - y is 0 all along the first and
    // runs from 1 to 2 along the second. A box test alone would give the wrong answer.
    EXPECT_FALSE(Geom::areTwoSegmentsIntersected(CPoint(0, 0), CPoint(10, 10), CPoint(1, 0), CPoint(10, 8)));
    // A chain without points has no oblique step and so passes.
    EXPECT_TRUE(Geom::isChainHorzVert({}));
    EXPECT_TRUE(Geom::isChainHorzVert({CPoint(0, 0), CPoint(0, 5), CPoint(7, 5)}));
    EXPECT_FALSE(Geom::isChainHorzVert({CPoint(0, 0), CPoint(1, 5)}));

    long lo = -1, hi = -1;
    EXPECT_TRUE(Geom::getTwoSegmentsIntersection(0, 10, 10, 20, lo, hi));
    EXPECT_EQ(10, lo);
    EXPECT_EQ(10, hi);
    // A caller has to look at the return value, since after a miss lo and hi still hold whatever
    // they held before.
    EXPECT_FALSE(Geom::getTwoSegmentsIntersection(0, 10, 11, 20, lo, hi));
    EXPECT_EQ(10, lo); // unchanged

    bool before = false, after = false, atEnd = false;
    Geom::getSegmentAndPointDisposition(10, 0, 10, before, after, atEnd);
    EXPECT_TRUE(atEnd && !before && !after);
    // atEnd is left true by the call before, so this call must clear it.
    Geom::getSegmentAndPointDisposition(10, 0, -1, before, after, atEnd);
    EXPECT_TRUE(before && !after && !atEnd);
}

// Intervals are closed and made of whole units, so what remains stops one unit short of what is
// taken out: 0 to 10 without 5 leaves 0 to 4 and 6 to 10. When one part remains it is reported in
// the first slot, even if it is the upper one: taking 0 out leaves 1 to 10 with has2 false.
TEST(GeomTest, IntervalsWithoutAPointOrAnInterval)
{
    // One row serves both functions, and point chooses between them. The rows with 3, 5 and 5, 3
    // expect the same result, so the order of the removed interval's ends does not matter. The row
    // 10, 0 with an outside point expects the ends back unsorted. Taking 3 from the interval 3 to
    // 3 leaves nothing, so both flags are false.
    struct Case {
        long a, b, c, d; // d unused for a point
        bool point;
        bool has1;
        long lo1, hi1;
        bool has2;
        long lo2, hi2;
    } cases[] = {
        {0, 10, 5, 0, true, true, 0, 4, true, 6, 10},
        {0, 10, 0, 0, true, true, 1, 10, false, 0, 0},
        {0, 10, 20, 0, true, true, 0, 10, false, 0, 0}, // outside: (a, b) as given
        {10, 0, 20, 0, true, true, 10, 0, false, 0, 0},
        {3, 3, 3, 0, true, false, 0, 0, false, 0, 0},
        {0, 10, -5, 20, false, false, 0, 0, false, 0, 0},
        {0, 10, 3, 5, false, true, 0, 2, true, 6, 10},
        {0, 10, 5, 3, false, true, 0, 2, true, 6, 10},
        {0, 10, 8, 30, false, true, 0, 7, false, 0, 0},
        {0, 10, 11, 30, false, true, 0, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        long lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
        bool has1 = false, has2 = false;
        if (c.point)
            Geom::segmentMinesPoint_HV(c.a, c.b, c.c, lo1, hi1, has1, lo2, hi2, has2);
        else
            Geom::segmentMinesSegment_HV(c.a, c.b, c.c, c.d, lo1, hi1, has1, lo2, hi2, has2);
        // The checks below are shared by all rows; the trace adds the inputs to a failure message
        // so that the failing row can be found.
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        EXPECT_EQ(c.has1, has1);
        EXPECT_EQ(c.has2, has2);
        // The bounds are compared only where a part is expected. Without one, the flag is the
        // whole answer and the numbers are left open.
        if (c.has1) {
            EXPECT_EQ(c.lo1, lo1);
            EXPECT_EQ(c.hi1, hi1);
        }
        if (c.has2) {
            EXPECT_EQ(c.lo2, lo2);
            EXPECT_EQ(c.hi2, hi2);
        }
    }
}

TEST(GeomTest, ClosestPointsPreferLeftTopRightBottom)
{
    CRect r(0, 0, 10, 10);
    // For an inner point the nearest side wins: (5, 3) is 5 from the left, 3 from the top, 5 from
    // the right and 7 from the bottom. For an outer point each coordinate is limited to the
    // rectangle's range, so (15, -5) becomes (10, 0).
    struct Case {
        CPoint p, expected;
    } cases[] = {
        {CPoint(5, 5), CPoint(0, 5)},    // all four tie: left
        {CPoint(5, 3), CPoint(5, 0)},    // top nearest
        {CPoint(2, 5), CPoint(0, 5)},
        {CPoint(15, -5), CPoint(10, 0)}, // diagonal region: the corner
        {CPoint(15, 4), CPoint(10, 4)},  // side region
        {CPoint(10, 7), CPoint(10, 7)},  // on the border
    };
    for (const Case& c : cases) {
        CPoint out;
        Geom::findRectClosestPointForPoint(r, c.p, out);
        EXPECT_EQ(c.expected, out) << c.p.x << "," << c.p.y;
    }
    // (8, 6) is 2 from the right side and 4 from the bottom, so x moves to 10 and y stays.
    EXPECT_EQ(CPoint(10, 6), Geom::getEdgePointClosestToInwardPoint_HV(r, CPoint(8, 6)));
    EXPECT_EQ(CPoint(6, 10), Geom::getEdgePointClosestToInwardPoint_HV(r, CPoint(6, 8)));
    // The length is measured along horizontal and vertical steps: 10 across plus 10 down, not the
    // diagonal.
    EXPECT_EQ(20u, Geom::getWayLengthFromOutsidePointToRect_HV(CPoint(-10, -10), CRect(0, 0, 100, 50)));
    EXPECT_EQ(0u, Geom::getWayLengthFromOutsidePointToRect_HV(CPoint(3, 3), CRect(0, 0, 100, 50)));
    // The distance stays squared, 3 * 3 + 4 * 4, with no root taken.
    EXPECT_EQ(25u, Geom::getEvcklidSquare(CPoint(-3, 0), CPoint(0, -4)));
    // Far apart points do not wrap.
    EXPECT_EQ(8000000000000000000ull,
              Geom::getEvcklidSquare(CPoint(-1000000000, -1000000000), CPoint(1000000000, 1000000000)));
}

TEST(GeomTest, PerimeterWalk)
{
    CSize size(10, 5);
    // Cells run from 0 to size - 1, and the four corners are shared by two sides: 2 * (10 + 5) - 4
    // = 26.
    EXPECT_EQ(26, Geom::getBorderCellCount(size));
    // Position 0 is the top left cell. Clockwise, 9 steps reach (9, 0) and 4 more reach (9, 4).
    EXPECT_EQ(CPoint(9, 4), Geom::getEdgePointByPerimeterPosition(size, 13, true));
    EXPECT_EQ(CPoint(0, 4), Geom::getEdgePointByPerimeterPosition(size, 4, false));
    // The walk turns at the corner: (9, 3), (9, 4), then (8, 4).
    EXPECT_EQ(CPoint(8, 4), Geom::convertRectDistantPointToEdgePoint(size, CPoint(9, 2), 3, true));
    EXPECT_EQ(CPoint(9, 1), Geom::convertRectDistantPointToEdgePoint(size, CPoint(9, 2), 1, false));
    EXPECT_EQ(CPoint(3, 0), Geom::getEdgePointByPerimeterPosition(size, 29, true)); // modulo the perimeter

    // Every border cell walks round to itself, both ways, down to a 2 by 2 rectangle.
    for (CSize s : {CSize(10, 5), CSize(3, 2), CSize(2, 2), CSize(2, 7)}) {
        long count = Geom::getBorderCellCount(s);
        for (bool clockwise : {true, false}) {
            for (long position = 0; position < count; ++position) {
                CPoint cell = Geom::getEdgePointByPerimeterPosition(s, static_cast<unsigned long>(position), clockwise);
                EXPECT_TRUE(cell.x == 0 || cell.y == 0 || cell.x == s.cx - 1 || cell.y == s.cy - 1);
                // Converting back must give the same position, which also proves that no two
                // positions share a cell, corners included.
                EXPECT_EQ(static_cast<unsigned long>(position),
                          Geom::getPerimeterPositionOfEdgePoint(s, cell, clockwise))
                    << s.cx << "x" << s.cy << " at " << position;
                // Travelling exactly one full perimeter has to end on the starting cell.
                EXPECT_EQ(cell, Geom::convertRectDistantPointToEdgePoint(s, cell, static_cast<unsigned long>(count),
                                                                         clockwise));
            }
        }
    }
    // Too small for a walk: the answers are (0, 0) and 0, without dividing by a zero perimeter.
    for (CSize tiny : {CSize(1, 1), CSize(1, 5), CSize(0, 0)}) {
        // The general formula would give 8 for 1 by 5 and -4 for 0 by 0, so a side below 2 needs
        // its own check before any modulo.
        EXPECT_EQ(0, Geom::getBorderCellCount(tiny));
        EXPECT_EQ(CPoint(0, 0), Geom::convertRectDistantPointToEdgePoint(tiny, CPoint(0, 0), 7, true));
        EXPECT_EQ(CPoint(0, 0), Geom::getEdgePointByPerimeterPosition(tiny, 3, false));
        EXPECT_EQ(0u, Geom::getPerimeterPositionOfEdgePoint(tiny, CPoint(0, 0), true));
    }
}

TEST(GeomTest, ProportionalMoves)
{
    CSize from(10, 5), to(20, 11);
    // The corner belongs to the top and the right side. As a top point it keeps y and scales x to
    // 9 * 20 / 10 = 18; treated as a right point it would land on x 19.
    EXPECT_EQ(CPoint(18, 0), Geom::shiftRectEdgePointProportional(CPoint(9, 0), from, to)); // top before right
    // On the right side x is pinned to the new last column, 19, and y is scaled: 4 * 11 / 5 = 8.8,
    // cut to 8.
    EXPECT_EQ(CPoint(19, 8), Geom::shiftRectEdgePointProportional(CPoint(9, 4), from, to));
    EXPECT_EQ(CPoint(10, 10), Geom::shiftRectEdgePointProportional(CPoint(5, 4), from, to));
    EXPECT_EQ(CPoint(0, 6), Geom::shiftRectEdgePointProportional(CPoint(0, 3), from, to));
    EXPECT_EQ(CPoint(4, 2), Geom::shiftRectEdgePointProportional(CPoint(4, 2), from, to)); // not on the border
    // An inner point is scaled in both directions without being pinned to a side: 3 * 20 / 10 = 6,
    // and 2 * 11 / 5 = 4.4 becomes 4.
    EXPECT_EQ(CPoint(6, 4), Geom::shiftRectInwardPointProportional(CPoint(3, 2), from, to));
    // Around the centre: x = 9 + (9 - 4) * 2, y = 5 + trunc((0 - 2) * 2.2); shrinking divides.
    EXPECT_EQ(CPoint(19, 1), Geom::shiftPointRelativeRectCenterProportional(CPoint(9, 0), from, to));
    // Shrinking maps x to 4 + (19 - 9) / 2 = 9 and y to 2 + trunc((2 - 5) / 2.2) = 2 - 1 = 1. The
    // cut goes towards zero; rounding down would give 0.
    EXPECT_EQ(CPoint(9, 1), Geom::shiftPointRelativeRectCenterProportional(CPoint(19, 2), to, from));
    // A zero old size leaves the coordinate where it was instead of dividing by it.
    EXPECT_EQ(CPoint(3, 0), Geom::shiftRectEdgePointProportional(CPoint(3, 0), CSize(0, 0), to));
}

TEST(GeomTest, HitBoxesReachTwoUnitsInclusive)
{
    EXPECT_EQ(CRect(3, 5, 7, 9), Geom::getRectAroundPoint_HV(CPoint(5, 7), 2));
    for (int d : {-2, 0, 2}) {
        // The area is a square, not a circle: with d = 2 the point is off by 2 in both directions
        // and still counts as near.
        EXPECT_TRUE(Geom::isPointNearPoint_HV(CPoint(5 + d, 7 - d), CPoint(5, 7), 2));
        EXPECT_TRUE(Geom::isPointNearLine_HV(CPoint(20, 7 + d), CPoint(30, 7), CPoint(10, 7), 2));
    }
    for (int d : {-3, 3}) {
        EXPECT_FALSE(Geom::isPointNearPoint_HV(CPoint(5 + d, 7), CPoint(5, 7), 2));
        EXPECT_FALSE(Geom::isPointNearLine_HV(CPoint(20, 7 + d), CPoint(30, 7), CPoint(10, 7), 2));
    }
    // The first end (smaller x here) gives left and top.
    EXPECT_EQ(CRect(8, 5, 32, 9), Geom::getRectAroundLine_HV(CPoint(30, 7), CPoint(10, 7), 2));
    // The box also grows past both ends of the line, from y 0 to -2 and from 10 to 12.
    EXPECT_EQ(CRect(3, -2, 7, 12), Geom::getRectAroundLine_HV(CPoint(5, 10), CPoint(5, 0), 2));
}

TEST(GeomTest, IntersectionOfTwoSegments)
{
    // none means that there is no single common point, which covers an overlap along a stretch as
    // well as a miss. In the vertical case y at x 3 is 3 * 3 / 9 = 1.
    struct Case {
        CPoint a1, a2, b1, b2;
        bool none;
        CPoint at;
    } cases[] = {
        {CPoint(0, 5), CPoint(10, 5), CPoint(4, 0), CPoint(4, 10), false, CPoint(4, 5)},   // crossing
        {CPoint(0, 0), CPoint(10, 0), CPoint(10, 0), CPoint(20, 0), false, CPoint(10, 0)}, // collinear, one point
        {CPoint(0, 0), CPoint(10, 0), CPoint(5, 0), CPoint(20, 0), true, CPoint(0, 0)},    // collinear overlap
        {CPoint(0, 0), CPoint(10, 0), CPoint(0, 1), CPoint(10, 1), true, CPoint(0, 0)},    // apart
        {CPoint(0, 0), CPoint(10, 10), CPoint(0, 10), CPoint(10, 0), false, CPoint(5, 5)}, // oblique
        {CPoint(0, 0), CPoint(9, 3), CPoint(3, 0), CPoint(3, 9), false, CPoint(3, 1)},     // b vertical
        {CPoint(0, 0), CPoint(10, 10), CPoint(5, 5), CPoint(5, 5), false, CPoint(5, 5)},   // a point on a
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected flag makes the check below fail if the
        // function never writes it.
        bool none = !c.none;
        EXPECT_EQ(c.at, Geom::getPointOfIntersectionTwoSegments(c.a1, c.a2, c.b1, c.b2, none));
        EXPECT_EQ(c.none, none);
    }
}

TEST(GeomTest, SinglePointWhereASegmentMeetsARectangle)
{
    CRect r(0, 0, 10, 10);
    // The number of distinct border points decides. From (-2, 3) to (3, -2) the segment meets the
    // left side at (0, 1) and the top at (1, 0), so there is no single one. From (-5, 3) to (3,
    // -5) the boxes overlap, but the line passes outside the corner.
    struct Case {
        CPoint a, b;
        bool none;
        CPoint at;
    } cases[] = {
        {CPoint(5, -5), CPoint(5, 5), false, CPoint(5, 0)},    // crosses the top only
        {CPoint(5, -5), CPoint(5, 15), true, CPoint(0, 0)},    // top and bottom
        {CPoint(0, -5), CPoint(0, 0), false, CPoint(0, 0)},    // on the left line, touching the corner
        {CPoint(0, -5), CPoint(0, 5), true, CPoint(0, 0)},     // along the left edge
        {CPoint(-5, 10), CPoint(0, 10), false, CPoint(0, 10)}, // on the bottom line up to the corner
        {CPoint(-5, 4), CPoint(5, 4), false, CPoint(0, 4)},    // crosses the left side
        {CPoint(-5, -5), CPoint(5, 5), false, CPoint(0, 0)},   // oblique through the corner, counted once
        {CPoint(-2, 3), CPoint(3, -2), true, CPoint(0, 0)},    // oblique cutting two sides
        {CPoint(-5, 3), CPoint(3, -5), true, CPoint(0, 0)},    // oblique passing by
        {CPoint(20, 20), CPoint(30, 30), true, CPoint(0, 0)},  // box misses
    };
    for (const Case& c : cases) {
        bool none = !c.none;
        EXPECT_EQ(c.at, Geom::getSinglePointOfIntersectionSegmentWithRect(c.a, c.b, r, none))
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        // (0, 0) is the expected point both for a real hit on the corner and for no answer, so
        // only the flag tells them apart.
        EXPECT_EQ(c.none, none);
    }
}

TEST(GeomTest, Transposition)
{
    // The swap is made within each corner: left takes the old top and right the old bottom, so an
    // ordered rectangle stays ordered.
    EXPECT_EQ(CRect(2, 1, 4, 3), Geom::transpose(CRect(1, 2, 3, 4)));
    PointList points{CPoint(1, 2), CPoint(-3, 4)};
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ((PointList{CPoint(2, 1), CPoint(4, -3)}), Geom::transpose(points));
}

} // namespace
