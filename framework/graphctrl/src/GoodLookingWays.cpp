// Tidy orthogonal ways between two rectangles: a way leaves a side at a right angle in the
// middle of that side's widest stretch free of taken points, and passes sides at a clearance.
#include "zfw/graph/Geom.h"

#include <algorithm>
#include <cstdlib>

namespace Zfw::Graph {

namespace {

// The order runs clockwise, so (side + 2) % 4 gives the opposite side: Right 1 becomes Left 3, and
// Left 3 becomes 5 % 4 = Right 1. facingSidesWay relies on this, and sideOf uses -1 for no side.
enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

bool isHorizontal(int side) { return side == Top || side == Bottom; }

long lineOf(const CRect& r, int side)
{
    switch (side) {
    case Top: return r.top;
    case Right: return r.right;
    case Bottom: return r.bottom;
    default: return r.left;
    }
}

// The side's ends along its own axis.
long startOf(const CRect& r, int side) { return isHorizontal(side) ? r.left : r.top; }
long endOf(const CRect& r, int side) { return isHorizontal(side) ? r.right : r.bottom; }

// -1 when the outside of the side lies towards smaller coordinates.
long outwardOf(int side) { return side == Top || side == Left ? -1 : 1; }

// Of two parallel lines, picks the one a way must pass to clear both: for Top with lines at 40 and
// 55 it is 40, for Bottom 55.
long outerLine(int side, long a, long b) { return outwardOf(side) < 0 ? std::min(a, b) : std::max(a, b); }

// The point at `along` on the side's axis and `across` on the other one.
CPoint pointAt(int side, long along, long across)
{
    return isHorizontal(side) ? CPoint(along, across) : CPoint(across, along);
}

// A run of free coordinates with both ends included: 11..18 has length 8, and its middle is 29 / 2
// = 14 by integer division. The default 0..0 has length 1, so a Gap means something only after the
// search that fills it has returned true.
struct Gap {
    long lo = 0, hi = 0;
    long length() const { return hi - lo + 1; }
    long middle() const { return (lo + hi) / 2; }
};

// The widest free gap of [lo, hi] on the line, the range's ends and the points on it taken.
bool lineGap(long lo, long hi, bool horizontal, long line, const PointList& points, Gap& gap,
             const Geom::Coordinates& alsoTaken = {})
{
    Geom::Coordinates set;
    // collectLinePoints empties the set before filling it, so the extra taken coordinates have to
    // go in after this call.
    Geom::collectLinePoints(lo, hi, horizontal, line, points, set);
    // These values are not checked against the range. One outside [lo, hi] would widen the
    // searched stretch past the side, so callers pass only coordinates within it.
    set.insert(alsoTaken.begin(), alsoTaken.end());
    return Geom::findWidestFreeGap(set, gap.lo, gap.hi);
}

bool sideGap(const CRect& r, int side, long lo, long hi, const PointList& points, Gap& gap)
{
    return lineGap(lo, hi, isHorizontal(side), lineOf(r, side), points, gap);
}

void append(PointList& way, const PointList& part) { way.insert(way.end(), part.begin(), part.end()); }

// A U-way between the two rectangles' sides `side`, standing out at the clearance.
bool sameSidesWay(int side, const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                  PointList& way)
{
    long start1 = startOf(r1, side), end1 = endOf(r1, side), start2 = startOf(r2, side), end2 = endOf(r2, side);
    long line1 = lineOf(r1, side), line2 = lineOf(r2, side), outward = outwardOf(side);
    Gap gap1, gap2;
    long level = 0;
    // With no shared stretch along the axis, neither rectangle stands in front of the other's
    // side, so both sides can be used over their full length.
    if (!Geom::areTwoSegmentsIntersected_HV(start1, end1, start2, end2)) {
        if (!sideGap(r1, side, start1, end1, p1, gap1) || !sideGap(r2, side, start2, end2, p2, gap2))
            return false;
        // The level lies past the outer of the two lines. For Right sides at 100 and 140 it is 140
        // plus the clearance, for Top sides at 40 and 60 it is 40 minus the clearance.
        level = outerLine(side, line1, line2) + outward * Geom::ms_WAY_CLEARANCE_10;
    } else if (outward * (line1 - line2) >= 0) {
        // Here r1's side stands at least as far out as r2's, so a way leaving r2 within r1's range
        // would run into r1. Only what remains of r2's range after taking away r1's is usable,
        // which is at most two pieces, one on either end.
        long lo[2] = {}, hi[2] = {};
        bool has[2] = {};
        Geom::segmentMinesSegment_HV(start2, end2, start1, end1, lo[0], hi[0], has[0], lo[1], hi[1], has[1]);
        bool found = false;
        for (int piece = 0; piece < 2; ++piece) {
            // A separate candidate keeps the gap found in the first piece from being overwritten
            // by a narrower one. On equal length the second piece wins, because the comparison is
            // >=.
            Gap candidate;
            if (has[piece] && sideGap(r2, side, lo[piece], hi[piece], p2, candidate) &&
                (!found || candidate.length() >= gap2.length())) {
                gap2 = candidate;
                found = true;
            }
        }
        if (!found || !sideGap(r1, side, start1, end1, p1, gap1))
            return false;
        // line1 is already the outer line in this branch, so the clearance is counted from it
        // directly.
        level = line1 + outward * Geom::ms_WAY_CLEARANCE_10;
    } else {
        // r2 stands further out, so the roles are swapped. The inner call then sees the outer side
        // first and takes the branch above, so the recursion goes only one level deep. Its result
        // runs from r2 to r1 and has to be reversed.
        PointList reversed;
        if (!sameSidesWay(side, r2, p2, r1, p1, reversed))
            return false;
        reversed.reverse();
        append(way, reversed);
        return true;
    }
    long m1 = gap1.middle(), m2 = gap2.middle();
    // The way starts on r1's side, goes out to the level, runs along it and comes back to r2's
    // side. Nothing is appended on any failing path, so callers can try the next kind of way with
    // the same list.
    append(way, {pointAt(side, m1, line1), pointAt(side, m1, level), pointAt(side, m2, level), pointAt(side, m2, line2)});
    return true;
}

bool transposedSameSidesWay(int side, const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                            PointList& way)
{
    // Swapping x and y turns a bottom side into a right one and a left side into a top one.
    // Passing Right therefore yields the way round the bottom, and Top the way round the left; the
    // points are swapped back before they are appended.
    PointList transposed;
    if (!sameSidesWay(side, Geom::transpose(r1), Geom::transpose(p1), Geom::transpose(r2), Geom::transpose(p2),
                      transposed))
        return false;
    append(way, Geom::transpose(transposed));
    return true;
}

// U-ways round equal sides: right, bottom, top, left; none runs at a rectangle at 0.
bool anyUWay(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2, PointList& way)
{
    if (Geom::getRightSidesWay_HV(r1, p1, r2, p2, way))
        return true;
    if (transposedSameSidesWay(Right, r1, p1, r2, p2, way))
        return true;
    // A top side at 0 would put the level at 0 minus the clearance, outside the non-negative area.
    // The left sides are tested in the same way below.
    if (r1.top != 0 && r2.top != 0 && Geom::getTopSidesWay_HV(r1, p1, r2, p2, way))
        return true;
    return r1.left != 0 && r2.left != 0 && transposedSameSidesWay(Top, r1, p1, r2, p2, way);
}

// A straight way between the facing sides of detached rectangles over the overlap [lo, hi] of
// their ranges: vertical sides when their y ranges overlap, else horizontal ones.
bool facingSidesWay(bool verticalSides, const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                    long lo, long hi, PointList& way)
{
    // Both ends of the range count as taken, so a single shared coordinate leaves no place for a
    // way.
    if (lo == hi)
        return false;
    bool r1First = verticalSides ? r1.right < r2.left : r1.bottom < r2.top;
    int side1 = verticalSides ? (r1First ? Right : Left) : (r1First ? Bottom : Top);
    // The way ends on the opposite side of the other rectangle: leaving r1 by Bottom 2 enters r2
    // by Top 0.
    int side2 = (side1 + 2) % 4;
    // The points of both sides go into one set, because a straight way needs one coordinate that
    // is free on both. With an overlap of 10..30, a point at 20 on one side and one at 24 on the
    // other, the widest gap is 11..19 and the way runs at 15.
    Geom::Coordinates set{lo, hi};
    Geom::collectSidePoints(r1, side1, lo, hi, p1, set);
    Geom::collectSidePoints(r2, side2, lo, hi, p2, set);
    Gap gap;
    if (!Geom::findWidestFreeGap(set, gap.lo, gap.hi))
        return false;
    append(way, {pointAt(side1, gap.middle(), lineOf(r1, side1)), pointAt(side2, gap.middle(), lineOf(r2, side2))});
    return true;
}

// Whether the partial-overlap U-way may not use this side.
bool overlapSideSkipped(int side, const CRect& a, const CRect& b)
{
    // A side is refused when one rectangle's line on it lies within the other, which also spans it
    // crosswise, or when one range along the side lies strictly inside the other. With x ranges
    // 0..100 and 20..60, Top and Bottom are both refused. Top and Left are also refused at
    // coordinate 0, where no room is left outside.
    long L1 = a.left, T1 = a.top, R1 = a.right, B1 = a.bottom, L2 = b.left, T2 = b.top, R2 = b.right, B2 = b.bottom;
    bool xStrictlyInside = (L1 < L2 && R2 < R1) || (L2 < L1 && R1 < R2);
    bool yStrictlyInside = (T1 < T2 && B2 < B1) || (T2 < T1 && B1 < B2);
    switch (side) {
    case Top:
        return T1 == 0 || T2 == 0 || (T1 < T2 && T2 <= B1 && L1 <= L2 && R2 <= R1) ||
               (T2 < T1 && T1 <= B2 && L2 <= L1 && R1 <= R2) || xStrictlyInside;
    case Right:
        return (R2 < R1 && R2 >= L1 && T1 <= T2 && B2 <= B1) || (R1 < R2 && R1 >= L2 && T2 <= T1 && B1 <= B2) ||
               yStrictlyInside;
    case Bottom:
        return (B2 < B1 && B2 >= T1 && L1 <= L2 && R2 <= R1) || (B1 < B2 && B1 >= T2 && L2 <= L1 && R1 <= R2) ||
               xStrictlyInside;
    default:
        return L1 == 0 || L2 == 0 || (L1 < L2 && R1 >= L2 && T1 <= T2 && B2 <= B1) ||
               (L2 < L1 && R2 >= L1 && T2 <= T1 && B1 <= B2) || yStrictlyInside;
    }
}

bool sideOf(const CPoint& q, const CRect& r, int& side)
{
    bool top = false, right = false, bottom = false, left = false;
    Geom::getPointOnRectPosition(q, r, top, right, bottom, left);
    // When more than one flag is set, as at a corner, the first in the order top, right, bottom,
    // left decides. A point on no side gives -1 and the result false.
    side = top ? Top : right ? Right : bottom ? Bottom : left ? Left : -1;
    return side >= 0;
}

// Two border points on right sides, joined at a vertical line beyond, between or before them.
void rightSidesPointWay(const CRect& r1, const CPoint& q1, const CRect& r2, const CPoint& q2, PointList& way)
{
    // A point counts as blocked when one step to its right lands in the other rectangle, or when
    // the other point lies strictly inside its own rectangle. The number of blocked points picks
    // where the vertical line goes.
    bool blocked1 = Geom::isPointInRect(CPoint(q1.x + 1, q1.y), r2) || Geom::isPointInsideRect(q2, r1);
    bool blocked2 = Geom::isPointInRect(CPoint(q2.x + 1, q2.y), r1) || Geom::isPointInsideRect(q1, r2);
    long x = 0;
    if (!blocked1 && !blocked2) {
        x = std::max(r1.right, r2.right) + Geom::ms_WAY_CLEARANCE_10;
    } else if (blocked1 != blocked2) {
        // With exactly one point blocked the line runs halfway between the two right sides: 100
        // and 140 give 120. Points on the same row need no bend, so the way is then just the end
        // point.
        x = (r1.right + r2.right) / 2;
        if (q1.y == q2.y) {
            way.push_back(q2);
            return;
        }
    } else {
        // With both points blocked the line moves inwards, to the left of the nearer right side by
        // the clearance.
        x = std::min(r1.right, r2.right) - Geom::ms_WAY_CLEARANCE_10;
    }
    // The list holds the points after q1 and ends with q2; q1 itself is not added.
    append(way, {CPoint(x, q1.y), CPoint(x, q2.y), q2});
}

} // namespace

// ---- free gaps

void Geom::collectSidePoints(const CRect& r, int side, long lo, long hi, const PointList& points, Coordinates& set)
{
    // Adds to whatever the set already holds, and leaves out the range's ends. The caller has to
    // put those in, or the stretches next to them are not seen as gaps.
    bool horizontal = isHorizontal(side);
    long line = lineOf(r, side);
    for (const CPoint& p : points) {
        long across = horizontal ? p.y : p.x, along = horizontal ? p.x : p.y;
        if (across == line && lo <= along && along <= hi)
            set.insert(along);
    }
}

void Geom::collectLinePoints(long lo, long hi, bool horizontal, long line, const PointList& points, Coordinates& set)
{
    // Starts from an empty set with both ends taken, so a way keeps off a side's corners. If lo
    // equals hi, the set holds one value and no gap can be found.
    set.clear();
    set.insert(lo);
    set.insert(hi);
    for (const CPoint& p : points) {
        long across = horizontal ? p.y : p.x, along = horizontal ? p.x : p.y;
        if (across == line && lo <= along && along <= hi)
            set.insert(along);
    }
}

// Walks neighbouring values in ascending order and measures the free coordinates between them. For
// {0, 10, 40, 60} the lengths are 9, 29 and 19, so the answer is 11..39. When nothing is free, lo
// and hi stay as they were.
bool Geom::findWidestFreeGap(const Coordinates& set, long& lo, long& hi)
{
    bool found = false;
    long long widest = 0;
    // This has to come before the loop, since std::next on the begin of an empty set would step
    // past its end.
    if (set.size() < 2)
        return false;
    for (auto s = set.begin(), t = std::next(s); s != set.end() && t != set.end(); ++s, ++t) {
        // The difference is taken in long long because a long has 32 bits on Windows, and two
        // far-apart coordinates could overflow it. Neighbours such as 5 and 6 give 0 and count as
        // no gap.
        long long length = static_cast<long long>(*t) - *s - 1;
        // The strict comparison keeps the first of several equally wide gaps.
        if (length > 0 && length > widest) {
            widest = length;
            lo = *s + 1;
            hi = *t - 1;
            found = true;
        }
    }
    return found;
}

// ---- entry points

bool Geom::getTwoRectsGoodLookingWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                                        PointList& way)
{
    // Only this entry point empties the list. The methods it calls append, so a direct call to one
    // of them adds to what the list already holds.
    way.clear();
    if (areRectsDetached(r1, r2))
        return getTwoDetachedRectsGoodLookingWay_HV(r1, p1, r2, p2, way);
    return getTwoIntersectedRectsGoodLookingWay_HV(r1, p1, r2, p2, way);
}

bool Geom::getTwoDetachedRectsGoodLookingWay_HV(const CRect& r1, const PointList& p1, const CRect& r2,
                                                const PointList& p2, PointList& way)
{
    long lo = 0, hi = 0;
    // Detached rectangles cannot overlap in both directions, so the x ranges matter only when the
    // y ranges share nothing. If the straight way finds no free place, control falls through to
    // the one-bend and U-shaped ways.
    if (getTwoSegmentsIntersection(r1.top, r1.bottom, r2.top, r2.bottom, lo, hi)) {
        if (facingSidesWay(true, r1, p1, r2, p2, lo, hi, way))
            return true;
    } else if (getTwoSegmentsIntersection(r1.left, r1.right, r2.left, r2.right, lo, hi)) {
        if (facingSidesWay(false, r1, p1, r2, p2, lo, hi, way))
            return true;
    }
    return getOneBendWay_HV(r1, p1, r2, p2, way) || anyUWay(r1, p1, r2, p2, way);
}

bool Geom::getTwoIntersectedRectsGoodLookingWay_HV(const CRect& r1, const PointList& p1, const CRect& r2,
                                                   const PointList& p2, PointList& way)
{
    // Equal rectangles have to be caught first: the nested case skips each side whose two lines
    // coincide, so it would find no way for them.
    if (r1.left == r2.left && r1.top == r2.top && r1.right == r2.right && r1.bottom == r2.bottom)
        return getLoopWay_HV(r1, p1, p2, way);
    if (isRectInRect(r1, r2))
        return getNestedRectsWay_HV(r1, p1, r2, p2, way);
    if (isRectInRect(r2, r1)) {
        // The nested case wants the outer rectangle first, which is r2 here. Its way starts at r2
        // and is turned round so that the result still runs from r1 to r2.
        PointList swapped;
        if (!getNestedRectsWay_HV(r2, p2, r1, p1, swapped))
            return false;
        swapped.reverse();
        append(way, swapped);
        return true;
    }
    // Each pair in the one-bend table asks for an offset of at least 2 both in rows and in
    // columns. With equal rows or equal columns none could apply, so the search is skipped.
    bool sameRows = r1.top == r2.top && r1.bottom == r2.bottom;
    bool sameColumns = r1.left == r2.left && r1.right == r2.right;
    if (!sameRows && !sameColumns && getOneBendWay_HV(r1, p1, r2, p2, way))
        return true;
    return getOverlappingRectsSideWay_HV(r1, p1, r2, p2, way);
}

bool Geom::getRectPointRectPointGoodLookingWay_HV(const CRect& r1, const CPoint& q1, const CRect& r2,
                                                  const CPoint& q2, PointList& way)
{
    way.clear();
    if (q1 == q2) {
        way.push_back(q1);
        return true;
    }
    int side1 = 0, side2 = 0;
    // Both points have to lie on the same kind of side. Only Right and Bottom are worked out, and
    // the other cases return false with the list empty.
    if (!sideOf(q1, r1, side1) || !sideOf(q2, r2, side2) || side1 != side2)
        return false;
    if (side1 == Right) {
        rightSidesPointWay(r1, q1, r2, q2, way);
        return true;
    }
    if (side1 == Bottom) {
        PointList transposed;
        rightSidesPointWay(transpose(r1), transpose(q1), transpose(r2), transpose(q2), transposed);
        way = transpose(transposed);
        return true;
    }
    return false;
}

bool Geom::getRectPointRectGoodLookingWay_HV(const CRect&, const CPoint&, const CRect&, const PointList&, PointList&)
{
    return false;
}

// ---- the cases

bool Geom::getOneBendWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                            PointList& way)
{
    // One choice of sides: side1 belongs to r1 and side2 to r2, each with the part of its range
    // where the two legs meet without crossing a rectangle.
    struct Pair {
        int side1, side2;
        bool condition;
        long lo1, hi1, lo2, hi2;
    };
    // Take r1 with x 50..100 and y 60..90, and r2 with x 0..40 and y 0..30. The first pair applies
    // with x range 50..100 and y range 0..30, the middles are 75 and 15, and the way is (75,60),
    // (75,15), (40,15). The offset of 2 leaves a coordinate between the cut ends, as 41 between 40
    // and 42.
    const Pair pairs[] = {
        {Top, Right, r1.top >= r2.top + 2 && r1.right >= r2.right + 2, std::max(r1.left, r2.right), r1.right, r2.top,
         std::min(r2.bottom, r1.top)},
        {Top, Left, r1.top >= r2.top + 2 && r2.left >= r1.left + 2, r1.left, std::min(r1.right, r2.left), r2.top,
         std::min(r2.bottom, r1.top)},
        {Right, Top, r2.top >= r1.top + 2 && r2.right >= r1.right + 2, r1.top, std::min(r1.bottom, r2.top),
         std::max(r2.left, r1.right), r2.right},
        {Right, Bottom, r1.bottom >= r2.bottom + 2 && r2.right >= r1.right + 2, std::max(r2.bottom, r1.top), r1.bottom,
         std::max(r1.right, r2.left), r2.right},
        {Bottom, Right, r2.bottom >= r1.bottom + 2 && r1.right >= r2.right + 2, std::max(r2.right, r1.left), r1.right,
         std::max(r1.bottom, r2.top), r2.bottom},
        {Bottom, Left, r2.bottom >= r1.bottom + 2 && r2.left >= r1.left + 2, r1.left, std::min(r1.right, r2.left),
         std::max(r1.bottom, r2.top), r2.bottom},
        {Left, Top, r2.top >= r1.top + 2 && r1.left >= r2.left + 2, r1.top, std::min(r1.bottom, r2.top), r2.left,
         std::min(r2.right, r1.left)},
        {Left, Bottom, r1.bottom >= r2.bottom + 2 && r1.left >= r2.left + 2, std::max(r2.bottom, r1.top), r1.bottom,
         r2.left, std::min(r2.right, r1.left)},
    };
    // The table's order is the order of preference, and the first pair with a free gap on both
    // sides wins.
    for (const Pair& pair : pairs) {
        Gap gap1, gap2;
        if (!pair.condition || !sideGap(r1, pair.side1, pair.lo1, pair.hi1, p1, gap1) ||
            !sideGap(r2, pair.side2, pair.lo2, pair.hi2, p2, gap2))
            continue;
        long m1 = gap1.middle(), m2 = gap2.middle();
        // The middle on a horizontal side is an x and the middle on a vertical side is a y. Each
        // pair joins one of each, so the corner takes one coordinate from either end.
        CPoint corner = isHorizontal(pair.side1) ? CPoint(m1, m2) : CPoint(m2, m1);
        append(way, {pointAt(pair.side1, m1, lineOf(r1, pair.side1)), corner, pointAt(pair.side2, m2, lineOf(r2, pair.side2))});
        return true;
    }
    return false;
}

bool Geom::getTopSidesWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                             PointList& way)
{
    return sameSidesWay(Top, r1, p1, r2, p2, way);
}

bool Geom::getRightSidesWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                               PointList& way)
{
    return sameSidesWay(Right, r1, p1, r2, p2, way);
}

bool Geom::getLoopWay_HV(const CRect& r, const PointList& p1, const PointList& p2, PointList& way)
{
    for (int side : {Top, Right, Bottom, Left}) {
        if ((side == Top && r.top == 0) || (side == Left && r.left == 0))
            continue;
        bool horizontal = isHorizontal(side);
        long line = lineOf(r, side), lo = startOf(r, side), hi = endOf(r, side);
        Gap leave, back;
        if (!lineGap(lo, hi, horizontal, line, p1, leave))
            continue;
        long d = leave.middle();
        // The leaving coordinate counts as taken, so the loop cannot come back at the point where
        // it left. It also splits the side, which pushes the return well away.
        if (!lineGap(lo, hi, horizontal, line, p2, back, Coordinates{d}))
            continue;
        // The loop stands out as far as its ends are apart, which makes it square. On a Top side
        // at 50 over 0..100 with no points, it leaves at 50, returns at 25, and its level is 50 -
        // 25 = 25.
        long e = back.middle(), stand = std::labs(d - e);
        long level = line + outwardOf(side) * stand;
        if (side == Top || side == Left)
            level = std::max(0L, level);
        append(way, {pointAt(side, d, line), pointAt(side, d, level), pointAt(side, e, level), pointAt(side, e, line)});
        return true;
    }
    return false;
}

bool Geom::getNestedRectsWay_HV(const CRect& outer, const PointList& outerPoints, const CRect& inner,
                                const PointList& innerPoints, PointList& way)
{
    for (int side : {Top, Right, Bottom, Left}) {
        long outerLine = lineOf(outer, side), innerLine = lineOf(inner, side);
        // Where the two lines coincide, a straight way between them would have no length.
        if (outerLine == innerLine)
            continue;
        // The inner side's range lies within the outer side's, so a coordinate from it meets both.
        // The points of both rectangles are gathered in one set, with collectLinePoints first
        // because it clears the set.
        long lo = startOf(inner, side), hi = endOf(inner, side);
        Coordinates set;
        collectLinePoints(lo, hi, isHorizontal(side), innerLine, innerPoints, set);
        collectSidePoints(outer, side, lo, hi, outerPoints, set);
        Gap gap;
        if (!findWidestFreeGap(set, gap.lo, gap.hi))
            continue;
        append(way, {pointAt(side, gap.middle(), outerLine), pointAt(side, gap.middle(), innerLine)});
        return true;
    }
    return false;
}

bool Geom::getOverlappingRectsSideWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                                         PointList& way)
{
    for (int side : {Top, Right, Bottom, Left}) {
        long lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
        // Each end has its own free range, the part of its side that the other rectangle does not
        // cover. A side that fails any test is passed over, and the next one is tried.
        if (overlapSideSkipped(side, r1, r2) || !getSideFreeRange(r1, side, r2, lo1, hi1) ||
            !getSideFreeRange(r2, side, r1, lo2, hi2))
            continue;
        Gap gap1, gap2;
        if (!sideGap(r1, side, lo1, hi1, p1, gap1) || !sideGap(r2, side, lo2, hi2, p2, gap2))
            continue;
        long line1 = lineOf(r1, side), line2 = lineOf(r2, side);
        long level = outerLine(side, line1, line2) + outwardOf(side) * ms_WAY_CLEARANCE_10;
        long m1 = gap1.middle(), m2 = gap2.middle();
        append(way, {pointAt(side, m1, line1), pointAt(side, m1, level), pointAt(side, m2, level), pointAt(side, m2, line2)});
        return true;
    }
    return false;
}

bool Geom::getSideFreeRange(const CRect& r, int side, const CRect& other, long& lo, long& hi)
{
    long line = lineOf(r, side), start = startOf(r, side), end = endOf(r, side);
    bool startIn = isPointInRect(pointAt(side, start, line), other);
    bool endIn = isPointInRect(pointAt(side, end, line), other);
    // If both ends of the side lie in the other rectangle, so does everything between them, and
    // nothing is free.
    if (startIn && endIn)
        return false;
    lo = start;
    hi = end;
    // With both ends outside, the whole side is given. A side covered only in its middle does not
    // get this far from getOverlappingRectsSideWay_HV, because overlapSideSkipped refuses it
    // first.
    if (startIn == endIn)
        return true;
    // Exactly one end is covered here. A side 0..100 against a range 60..140 is cut to 0..59, and
    // a side 60..140 against 0..100 is cut to 101..140.
    if (start < startOf(other, side))
        hi = startOf(other, side) - 1;
    else
        lo = endOf(other, side) + 1;
    return lo <= hi;
}

} // namespace Zfw::Graph
