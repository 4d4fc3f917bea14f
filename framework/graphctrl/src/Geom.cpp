/*
 * Does integer geometry for points, rectangles, segments and intervals on a screen whose y axis
 * points down. Border tests count the right and bottom edges as part of a rectangle, so a box w
 * cells wide starting at 0 ends at w - 1. Cross products tell sides and collinearity, interval
 * tests tell overlap, and the intersection functions are built on both. The perimeter functions
 * number the border cells from 0 at the top left corner. Nothing is kept between calls; results
 * come back by value or through reference parameters.
 */
#include "zfw/graph/Geom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Zfw::Graph {

const long Geom::ms_WAY_CLEARANCE_10 = 10;

namespace {

using Wide = long long;

// (p1 - p0) x (p2 - p0); positive is clockwise on screen (y downwards).
Wide cross(const CPoint& p0, const CPoint& p1, const CPoint& p2)
{
    // The products are formed in 64 bits, since long is 32 bits on Windows and the product of two
    // large offsets would not fit.
    return Wide(p1.x - p0.x) * (p2.y - p0.y) - Wide(p1.y - p0.y) * (p2.x - p0.x);
}

bool between(long v, long a, long b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// v on the line through a and b at coordinate `at` of the other axis, multiplying first.
long interpolate(long at, long a0, long a1, long b0, long b1)
{
    // With no extent along the known axis there is nothing to divide by, so the first end's value
    // is returned.
    if (a1 == a0)
        return b0;
    return static_cast<long>(b0 + (Wide(at) - a0) * (Wide(b1) - b0) / (Wide(a1) - a0));
}

long scaled(long v, long numerator, long denominator)
{
    if (denominator == 0)
        return v;
    // Multiplying before dividing keeps the precision: 3 scaled by 5 / 10 gives 1, where dividing
    // first would give 0.
    return static_cast<long>(Wide(v) * numerator / denominator);
}

} // namespace

// ---- points and rectangles

bool Geom::isPointInsideRect(const CPoint& p, const CRect& r)
{
    return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}

bool Geom::isPointInRect(const CPoint& p, const CRect& r)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

bool Geom::isPointOnRect_HV(const CPoint& p, const CRect& r)
{
    return isPointInRect(p, r) && (p.x == r.left || p.x == r.right || p.y == r.top || p.y == r.bottom);
}

// Exactly one of the three flags comes out true.
void Geom::getPointAndRectDisposition(const CPoint& p, const CRect& r, bool& inside, bool& onBorder, bool& outside)
{
    outside = !isPointInRect(p, r);
    inside = !outside && isPointInsideRect(p, r);
    onBorder = !outside && !inside;
}

// Sets at most one flag, in the order top, right, bottom, left, so the top right corner counts as
// top only. Just one coordinate is compared for each side, so the answer means something only for
// a point already on the border.
void Geom::getPointOnRectPosition(const CPoint& p, const CRect& r, bool& top, bool& right, bool& bottom, bool& left)
{
    top = p.y == r.top;
    right = !top && p.x == r.right;
    bottom = !top && !right && p.y == r.bottom;
    left = !top && !right && !bottom && p.x == r.left;
}

// Here a corner sets both of its sides, unlike getPointOnRectPosition.
void Geom::getPointOnRectPositionEx(const CPoint& p, const CRect& r, bool& top, bool& right, bool& bottom,
                                    bool& left)
{
    top = p.y == r.top;
    right = p.x == r.right;
    bottom = p.y == r.bottom;
    left = p.x == r.left;
}

// Rectangles sharing an edge or a corner are not detached: a right edge of 10 and a left edge of
// 10 still touch.
bool Geom::areRectsDetached(const CRect& a, const CRect& b)
{
    return a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom;
}

// Asks for at least one free unit between the two: after a right edge of 10, a left edge of 11 is
// merely adjacent, while 12 is detached by space. The sum is widened first so that an edge at the
// largest long does not overflow.
bool Geom::areRectsDetachedBySpace(const CRect& a, const CRect& b)
{
    return Wide(a.right) + 1 < b.left || a.left > Wide(b.right) + 1 || Wide(a.bottom) + 1 < b.top ||
           a.top > Wide(b.bottom) + 1;
}

bool Geom::isRectInRect(const CRect& outer, const CRect& inner)
{
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

bool Geom::isRectInsideRect(const CRect& outer, const CRect& inner)
{
    return outer.left < inner.left && inner.right < outer.right && outer.top < inner.top &&
           inner.bottom < outer.bottom;
}

// ---- segments

bool Geom::isPointOnSegment_HV(const CPoint& a, const CPoint& b, const CPoint& p)
{
    // Relies on the segment being horizontal or vertical; matching the first end's x or y then
    // puts the point on its line, and the interval test does the rest.
    if (p.x == a.x)
        return between(p.y, a.y, b.y);
    if (p.y == a.y)
        return between(p.x, a.x, b.x);
    return false;
}

bool Geom::isPointOnSegment(const CPoint& a, const CPoint& b, const CPoint& p)
{
    if (a.x == b.x || a.y == b.y)
        return isPointOnSegment_HV(a, b, p);
    // A zero cross product only puts the point on the endless line, so both interval tests are
    // needed to keep it between the ends.
    return cross(a, b, p) == 0 && between(p.x, a.x, b.x) && between(p.y, a.y, b.y);
}

bool Geom::isTheSameLine(const CPoint& p0, const CPoint& p1, const CPoint& p2) { return cross(p0, p1, p2) == 0; }

// Going right and then down, as in (0, 0), (10, 0), (10, 10), gives 100 and so clockwise. For
// collinear points clockwise is false, so collinear has to be looked at first.
void Geom::isClockWise(const CPoint& p0, const CPoint& p1, const CPoint& p2, bool& collinear, bool& clockwise)
{
    Wide product = cross(p0, p1, p2);
    collinear = product == 0;
    clockwise = product > 0;
}

bool Geom::areTwoSegmentsIntersected_HV(long a1, long a2, long b1, long b2)
{
    // One end of b is enough: if neither end of a lies in b, then b is either wholly inside a or
    // wholly apart from it. Touching ends count as an overlap.
    return between(a1, b1, b2) || between(a2, b1, b2) || between(b2, a1, a2);
}

bool Geom::areTwoSegmentsIntersected_HV(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2)
{
    return areTwoSegmentsIntersected_HV(a1.x, a2.x, b1.x, b2.x) && areTwoSegmentsIntersected_HV(a1.y, a2.y, b1.y, b2.y);
}

bool Geom::areTwoSegmentsIntersected(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2)
{
    // The bounding boxes are compared first as a cheap way out. Any end lying on the other
    // segment, which includes overlapping collinear segments, is then settled before the side
    // tests, as those tell only a proper crossing.
    if (!areTwoSegmentsIntersected_HV(a1, a2, b1, b2))
        return false;
    if (isPointOnSegment(a1, a2, b1) || isPointOnSegment(a1, a2, b2) || isPointOnSegment(b1, b2, a1) ||
        isPointOnSegment(b1, b2, a2))
        return true;
    bool collinear = false, side1 = false, side2 = false;
    isClockWise(a1, a2, b1, collinear, side1);
    isClockWise(a1, a2, b2, collinear, side2);
    // A proper crossing needs the ends of each segment on opposite sides of the other; one segment
    // passing the test is not enough, since the other could end short of it.
    if (side1 == side2)
        return false;
    isClockWise(b1, b2, a1, collinear, side1);
    isClockWise(b1, b2, a2, collinear, side2);
    return side1 != side2;
}

bool Geom::areSegmentAndRectIntersected_HV(const CPoint& a, const CPoint& b, const CRect& r)
{
    return isPointInRect(a, r) || isPointInRect(b, r);
}

bool Geom::isSegmentInRect_HV(const CPoint& a, const CPoint& b, const CRect& r)
{
    return isPointInRect(a, r) && isPointInRect(b, r);
}

bool Geom::isChainHorzVert(const PointList& chain)
{
    // Looks for a neighbouring pair that differs in both x and y. An empty chain or a single point
    // has no pairs and passes.
    return std::adjacent_find(chain.begin(), chain.end(), [](const CPoint& p, const CPoint& q) {
               return p.x != q.x && p.y != q.y;
           }) == chain.end();
}

// ---- intervals

bool Geom::getTwoSegmentsIntersection(long a1, long a2, long b1, long b2, long& lo, long& hi)
{
    // On a false result lo and hi are left untouched.
    if (!areTwoSegmentsIntersected_HV(a1, a2, b1, b2))
        return false;
    lo = std::max(std::min(a1, a2), std::min(b1, b2));
    hi = std::min(std::max(a1, a2), std::max(b1, b2));
    return true;
}

// The ends may come in either order. All three flags false means the point lies strictly between
// them.
void Geom::getSegmentAndPointDisposition(long a, long b, long p, bool& before, bool& after, bool& atEnd)
{
    atEnd = p == a || p == b;
    before = !atEnd && p < std::min(a, b);
    after = !atEnd && p > std::max(a, b);
}

namespace {

// Reports the non-empty pieces of [lo1, hi1] and [lo2, hi2], a single one as the first.
void reportPieces(Wide lo1, Wide hi1, Wide lo2, Wide hi2, long& outLo1, long& outHi1, bool& has1, long& outLo2,
                  long& outHi2, bool& has2)
{
    // The has flags are what the caller must test: the bounds of a missing piece are not written.
    has1 = has2 = false;
    auto put = [&](Wide lo, Wide hi) {
        if (lo > hi)
            return;
        if (!has1) {
            outLo1 = static_cast<long>(lo);
            outHi1 = static_cast<long>(hi);
            has1 = true;
        } else {
            outLo2 = static_cast<long>(lo);
            outHi2 = static_cast<long>(hi);
            has2 = true;
        }
    };
    put(lo1, hi1);
    put(lo2, hi2);
}

} // namespace

// Removes one unit from an interval: 2 to 8 without 5 leaves 2 to 4 and 6 to 8, without 2 it
// leaves only 3 to 8, and 5 to 5 without 5 leaves nothing.
void Geom::segmentMinesPoint_HV(long a, long b, long p, long& lo1, long& hi1, bool& has1, long& lo2, long& hi2,
                                bool& has2)
{
    if (!between(p, a, b)) {
        // When nothing is cut away the ends go back in the order given; only the cut pieces are
        // put in ascending order.
        lo1 = a;
        hi1 = b;
        has1 = true;
        has2 = false;
        return;
    }
    reportPieces(std::min(a, b), Wide(p) - 1, Wide(p) + 1, std::max(a, b), lo1, hi1, has1, lo2, hi2, has2);
}

// Works like segmentMinesPoint_HV with a whole interval cut out: 2 to 10 without 4 to 6 leaves 2
// to 3 and 7 to 10, and an interval fully covered by the other leaves no piece.
void Geom::segmentMinesSegment_HV(long a, long b, long c, long d, long& lo1, long& hi1, bool& has1, long& lo2,
                                  long& hi2, bool& has2)
{
    if (!areTwoSegmentsIntersected_HV(a, b, c, d)) {
        lo1 = a;
        hi1 = b;
        has1 = true;
        has2 = false;
        return;
    }
    reportPieces(std::min(a, b), Wide(std::min(c, d)) - 1, Wide(std::max(c, d)) + 1, std::max(a, b), lo1, hi1,
                 has1, lo2, hi2, has2);
}

// ---- closest points and distances

unsigned long long Geom::getEvcklidSquare(const CPoint& p, const CPoint& q)
{
    // The square root is left out, which still lets distances be compared by size. Widening first
    // matters early: 100000 units apart already gives 10000000000, beyond a 32-bit long.
    Wide dx = Wide(p.x) - q.x, dy = Wide(p.y) - q.y;
    return static_cast<unsigned long long>(dx * dx) + static_cast<unsigned long long>(dy * dy);
}

void Geom::findRectClosestPointForPoint(const CRect& r, const CPoint& p, CPoint& out)
{
    bool onVertical = (p.x == r.left || p.x == r.right) && between(p.y, r.top, r.bottom);
    bool onHorizontal = (p.y == r.top || p.y == r.bottom) && between(p.x, r.left, r.right);
    if (onVertical || onHorizontal) {
        out = p;
        return;
    }
    if (isPointInRect(p, r)) {
        out = getEdgePointClosestToInwardPoint_HV(r, p);
        return;
    }
    // For a point outside, clamping each axis gives the nearest border point. std::clamp requires
    // its low bound not to exceed the high one, which the std::max calls guarantee for an inverted
    // rectangle.
    out = CPoint(std::clamp(p.x, r.left, std::max(r.left, r.right)), std::clamp(p.y, r.top, std::max(r.top, r.bottom)));
}

CPoint Geom::getEdgePointClosestToInwardPoint_HV(const CRect& r, const CPoint& p)
{
    Wide toLeft = Wide(p.x) - r.left, toTop = Wide(p.y) - r.top, toRight = Wide(r.right) - p.x,
         toBottom = Wide(r.bottom) - p.y;
    Wide nearest = std::min({toLeft, toTop, toRight, toBottom});
    // Equal distances are settled in the order left, top, right, bottom, so the centre of a square
    // goes to the left side.
    if (toLeft == nearest)
        return CPoint(r.left, p.y);
    if (toTop == nearest)
        return CPoint(p.x, r.top);
    if (toRight == nearest)
        return CPoint(r.right, p.y);
    return CPoint(p.x, r.bottom);
}

// Adds the horizontal and vertical gaps, the length of a path with right angles: from (3, 4) to a
// rectangle starting at (10, 10) it is 7 + 6 = 13. On or within the rectangle it is 0.
unsigned long Geom::getWayLengthFromOutsidePointToRect_HV(const CPoint& p, const CRect& r)
{
    Wide dx = p.x < r.left ? Wide(r.left) - p.x : (p.x > r.right ? Wide(p.x) - r.right : 0);
    Wide dy = p.y < r.top ? Wide(r.top) - p.y : (p.y > r.bottom ? Wide(p.y) - r.bottom : 0);
    return static_cast<unsigned long>(dx + dy);
}

// ---- positions along the border cells

long Geom::getBorderCellCount(const CSize& size)
{
    if (size.cx < 2 || size.cy < 2)
        return 0;
    // The four corners belong to two sides each and are taken off once: 4 by 3 cells give 8 + 6 -
    // 4 = 10. The formula needs two cells each way, and the callers take 0 to mean no border.
    return 2 * size.cx + 2 * size.cy - 4;
}

// Walks the border from (0, 0), wrapping round after a full turn. For 4 by 3 cells, positions 0 to
// 3 are the top row, 4 and 5 the right side, 6 to 8 the bottom from right to left, and 9 is (0,
// 1).
CPoint Geom::getEdgePointByPerimeterPosition(const CSize& size, unsigned long position, bool clockwise)
{
    long count = getBorderCellCount(size);
    if (count == 0)
        return CPoint(0, 0);
    long w = size.cx, h = size.cy;
    long c = static_cast<long>(position % static_cast<unsigned long>(count));
    if (!clockwise)
        c = (count - c) % count;
    if (c < w)
        return CPoint(c, 0);
    if (c < w + h - 1)
        return CPoint(w - 1, c - w + 1);
    if (c < 2 * w + h - 2)
        return CPoint(2 * w + h - 3 - c, h - 1);
    return CPoint(0, count - c);
}

// The inverse of getEdgePointByPerimeterPosition for border cells in the same direction: with 4 by
// 3 cells, (3, 1) gives 3 + 1 = 4 and (2, 2) gives 8 + 3 - 3 - 2 = 6.
unsigned long Geom::getPerimeterPositionOfEdgePoint(const CSize& size, const CPoint& cell, bool clockwise)
{
    long count = getBorderCellCount(size);
    if (count == 0)
        return 0;
    long w = size.cx, h = size.cy;
    bool top = false, right = false, bottom = false, left = false;
    getPointOnRectPosition(cell, CRect(0, 0, w - 1, h - 1), top, right, bottom, left);
    long position = cell.x; // the top edge, and a cell on no edge
    if (right)
        position = w - 1 + cell.y;
    else if (bottom)
        position = 2 * w + h - 3 - cell.x;
    else if (left)
        position = cell.y == 0 ? 0 : count - cell.y;
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again to bring the position into 0 to count - 1.
    position = ((position % count) + count) % count;
    if (!clockwise)
        position = (count - position) % count;
    return static_cast<unsigned long>(position);
}

CPoint Geom::convertRectDistantPointToEdgePoint(const CSize& size, const CPoint& cell, unsigned long distance,
                                                bool clockwise)
{
    long count = getBorderCellCount(size);
    if (count == 0)
        return CPoint(0, 0);
    unsigned long start = getPerimeterPositionOfEdgePoint(size, cell, clockwise);
    // The distance is reduced before the addition so that a huge one cannot wrap the unsigned sum.
    // Start and result use the same direction: on 4 by 3 cells, 8 steps clockwise from (3, 1) go
    // from 4 to 12, then 2, which is (2, 0).
    unsigned long walked = (start + distance % static_cast<unsigned long>(count)) % static_cast<unsigned long>(count);
    return getEdgePointByPerimeterPosition(size, walked, clockwise);
}

// ---- proportional moves

CPoint Geom::shiftRectEdgePointProportional(const CPoint& p, const CSize& oldSize, const CSize& newSize)
{
    if (p.y == 0)
        return CPoint(scaled(p.x, newSize.cx, oldSize.cx), 0);
    // The last column goes straight to the new last column, as scaling could miss it: from width
    // 10 to 20, column 9 would scale to 18, not 19.
    if (p.x == oldSize.cx - 1)
        return CPoint(newSize.cx - 1, scaled(p.y, newSize.cy, oldSize.cy));
    if (p.y == oldSize.cy - 1)
        return CPoint(scaled(p.x, newSize.cx, oldSize.cx), newSize.cy - 1);
    if (p.x == 0)
        return CPoint(0, scaled(p.y, newSize.cy, oldSize.cy));
    return p;
}

CPoint Geom::shiftRectInwardPointProportional(const CPoint& p, const CSize& oldSize, const CSize& newSize)
{
    return CPoint(scaled(p.x, newSize.cx, oldSize.cx), scaled(p.y, newSize.cy, oldSize.cy));
}

namespace {

// Scales the offset from the centre, not from the corner. From length 11 to 21 the centres are 5
// and 10, so 8 has offset 3, grows to about 5.7, is cut to 5 and lands on 15.
long centreProportional(long v, long oldLength, long newLength)
{
    if (oldLength == 0 || newLength == 0)
        return v;
    long oldCentre = (oldLength - 1) / 2, newCentre = (newLength - 1) / 2;
    float up = static_cast<float>(newLength) / static_cast<float>(oldLength);
    float down = static_cast<float>(oldLength) / static_cast<float>(newLength);
    // The factor is taken as 1 or more for positive lengths, so growing multiplies by it and
    // shrinking divides by it.
    float k = std::max(up, down);
    float offset = static_cast<float>(v - oldCentre);
    float moved = newLength >= oldLength ? offset * k : offset / k;
    return newCentre + static_cast<long>(std::trunc(moved));
}

} // namespace

CPoint Geom::shiftPointRelativeRectCenterProportional(const CPoint& p, const CSize& oldSize, const CSize& newSize)
{
    return CPoint(centreProportional(p.x, oldSize.cx, newSize.cx), centreProportional(p.y, oldSize.cy, newSize.cy));
}

// ---- hit boxes

CRect Geom::getRectAroundPoint_HV(const CPoint& p, unsigned long half)
{
    long h = static_cast<long>(half);
    return CRect(p.x - h, p.y - h, p.x + h, p.y + h);
}

bool Geom::isPointNearPoint_HV(const CPoint& q, const CPoint& p, unsigned long half)
{
    return isPointInRect(q, getRectAroundPoint_HV(p, half));
}

CRect Geom::getRectAroundLine_HV(const CPoint& a, const CPoint& b, unsigned long half)
{
    // Orders the ends so that the box is not inverted for a horizontal or vertical line: (20, 5)
    // to (10, 5) with half 2 gives left 8, top 3, right 22, bottom 7.
    bool aFirst = a.y == b.y ? a.x <= b.x : a.y <= b.y;
    const CPoint& first = aFirst ? a : b;
    const CPoint& second = aFirst ? b : a;
    long h = static_cast<long>(half);
    return CRect(first.x - h, first.y - h, second.x + h, second.y + h);
}

bool Geom::isPointNearLine_HV(const CPoint& q, const CPoint& a, const CPoint& b, unsigned long half)
{
    return isPointInRect(q, getRectAroundLine_HV(a, b, half));
}

// ---- intersections

CPoint Geom::getPointOfIntersectionTwoSegments(const CPoint& a1, const CPoint& a2, const CPoint& b1,
                                               const CPoint& b2, bool& none)
{
    // The flag stays true until a single common point is certain, so the (0, 0) returned with it
    // must not be taken for a result.
    none = true;
    if (!areTwoSegmentsIntersected(a1, a2, b1, b2))
        return CPoint(0, 0);
    // Both segments lie on one line. They have a single common point only if the overlap shrinks
    // to one value on both axes; a longer shared stretch is reported as none. A segment of zero
    // length also ends up here.
    if (cross(a1, a2, b1) == 0 && cross(a1, a2, b2) == 0 && cross(b1, b2, a1) == 0 && cross(b1, b2, a2) == 0) {
        long loX = 0, hiX = 0, loY = 0, hiY = 0;
        getTwoSegmentsIntersection(a1.x, a2.x, b1.x, b2.x, loX, hiX);
        getTwoSegmentsIntersection(a1.y, a2.y, b1.y, b2.y, loY, hiY);
        if (loX != hiX || loY != hiY)
            return CPoint(0, 0);
        none = false;
        return CPoint(loX, loY);
    }
    none = false;
    // An axis-parallel segment supplies one coordinate exactly, and the other is read off the
    // second segment. That one cannot be parallel here, since intersecting parallels were dealt
    // with above, so the division has a non-zero extent.
    if (a1.x == a2.x)
        return CPoint(a1.x, interpolate(a1.x, b1.x, b2.x, b1.y, b2.y));
    if (a1.y == a2.y)
        return CPoint(interpolate(a1.y, b1.y, b2.y, b1.x, b2.x), a1.y);
    if (b1.x == b2.x)
        return CPoint(b1.x, interpolate(b1.x, a1.x, a2.x, a1.y, a2.y));
    if (b1.y == b2.y)
        return CPoint(interpolate(b1.y, a1.y, a2.y, a1.x, a2.x), b1.y);
    // Two oblique segments: where their lines meet.
    double ax = a2.x - a1.x, ay = a2.y - a1.y, bx = b2.x - b1.x, by = b2.y - b1.y;
    double denominator = ax * by - ay * bx;
    // Gives how far along the first segment the lines meet, 0 at a1 and 1 at a2. The denominator
    // is zero only for parallel lines, which cannot get this far.
    double t = ((b1.x - a1.x) * by - (b1.y - a1.y) * bx) / denominator;
    return CPoint(static_cast<long>(std::trunc(a1.x + t * ax)), static_cast<long>(std::trunc(a1.y + t * ay)));
}

namespace {

// The single value where [a, b] meets [lo, hi] when that overlap is one unit at lo or hi.
bool touchesAtAnEnd(long a, long b, long lo, long hi, long& at)
{
    long from = 0, to = 0;
    if (!Geom::getTwoSegmentsIntersection(a, b, lo, hi, from, to) || from != to || (from != lo && from != hi))
        return false;
    at = from;
    return true;
}

} // namespace

// Finds where a segment meets the rectangle's border if that is exactly one point. For a rectangle
// from (0, 0) to (10, 10), the vertical line x = 5 from -5 to 5 gives (5, 0); continued to 15 it
// crosses twice and gives none, as does a segment wholly inside.
CPoint Geom::getSinglePointOfIntersectionSegmentWithRect(const CPoint& a, const CPoint& b, const CRect& r, bool& none)
{
    none = true;
    CRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    if (areRectsDetached(box, r))
        return CPoint(0, 0);
    long at = 0;
    std::list<CPoint> hits;
    auto addHit = [&](const CPoint& p) {
        // A line through a corner meets two sides at the same point, which must count once.
        if (std::find(hits.begin(), hits.end(), p) == hits.end())
            hits.push_back(p);
    };
    if (a.x == b.x) {
        // A segment running along a side shares a stretch with it, so it counts only when it just
        // touches the side's end.
        if (a.x == r.left || a.x == r.right) {
            if (touchesAtAnEnd(a.y, b.y, r.top, r.bottom, at)) {
                none = false;
                return CPoint(a.x, at);
            }
            return CPoint(0, 0);
        }
        for (long y : {r.top, r.bottom})
            if (between(y, a.y, b.y))
                addHit(CPoint(a.x, y));
    } else if (a.y == b.y) {
        if (a.y == r.top || a.y == r.bottom) {
            if (touchesAtAnEnd(a.x, b.x, r.left, r.right, at)) {
                none = false;
                return CPoint(at, a.y);
            }
            return CPoint(0, 0);
        }
        for (long x : {r.left, r.right})
            if (between(x, a.x, b.x))
                addHit(CPoint(x, a.y));
    } else {
        const CPoint corners[4] = {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom),
                                   CPoint(r.left, r.bottom)};
        for (int side = 0; side < 4; ++side) {
            bool missed = true;
            CPoint hit = getPointOfIntersectionTwoSegments(a, b, corners[side], corners[(side + 1) % 4], missed);
            if (!missed)
                addHit(hit);
        }
    }
    if (hits.size() != 1)
        return CPoint(0, 0);
    none = false;
    return hits.front();
}

// ---- transposition

CRect Geom::transpose(const CRect& r) { return CRect(r.top, r.left, r.bottom, r.right); }

CPoint Geom::transpose(const CPoint& p) { return CPoint(p.y, p.x); }

PointList Geom::transpose(const PointList& points)
{
    PointList out;
    for (const CPoint& p : points)
        out.push_back(transpose(p));
    return out;
}

} // namespace Zfw::Graph
