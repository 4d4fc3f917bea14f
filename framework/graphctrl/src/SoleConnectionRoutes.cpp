// Route repairs of a connection: loop search and removal, moving an end with its entry, and
// the ways that lead an end round an entry's edge at the licking margin.
#include "zfw/graph/SoleConnection.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Zfw::Graph {

// ---- loops

bool SoleConnection::isLoop_HV(PointList& points, position start, position& first, position& second)
{
    // Compares each segment (a, p) with the segments from the second one after it on. The
    // neighbour (p, q0) shares the corner p, so testing it would report every bend as a loop. On
    // success first and second are the starts of the two touching segments; on false both are left
    // unset.
    if (start == points.end())
        return false;
    position a = start, p = std::next(a);
    if (p == points.end())
        return false;
    position last = std::prev(points.end());
    for (;; a = p, ++p) {
        position q0 = std::next(p);
        // Reached only by a chain of two points. Longer chains finish in the branch below, once q0
        // gets to the last point.
        if (q0 == points.end())
            return false;
        // With three points left there is no second segment to test, so the rest is a loop only if
        // it runs back onto itself: (0,0), (10,0), (0,0) is one, (0,0), (10,0), (10,5) is not.
        if (q0 == last) {
            if (*q0 != *a)
                return false;
            first = a;
            second = q0;
            return true;
        }
        for (position q = q0;; ++q) {
            position r = std::next(q);
            bool touches = r == points.end() ? Geom::isPointOnSegment_HV(*a, *p, *q)
                                             : Geom::areTwoSegmentsIntersected_HV(*a, *p, *q, *r);
            if (touches) {
                first = a;
                second = q;
                return true;
            }
            if (r == points.end())
                break;
        }
    }
}

// Cuts out the loop that isLoop_HV found between segments (a, p) and (q, r) and keeps the points
// outside it. Expects zero segments to be gone and a and q to come from the same list. It may
// leave equal neighbours, which removeLoops_HV clears after each cut.
void SoleConnection::excludeLoop_HV(PointList& points, position a, position q)
{
    // For three points isLoop_HV reports a loop only when the last equals the first, so the chain
    // shrinks to that single point.
    if (points.size() == 3) {
        points.pop_back();
        points.pop_back();
        return;
    }
    position p = std::next(a), r = std::next(q);
    if (r == points.end()) {
        // The last point lies on the earlier segment (a, p): the chain ends there.
        points.erase(p, q);
        return;
    }
    bool none = true;
    CPoint meet = Geom::getPointOfIntersectionTwoSegments(*a, *p, *q, *r, none);
    // Without a single meeting point, p to q are dropped and a is joined to r directly.
    if (none) {
        points.erase(p, r);
        return;
    }
    // The cut depends on which of the four segment ends coincide with the meeting point. A corner
    // that is already in the chain is reused rather than inserted a second time.
    bool isA = *a == meet, isP = *p == meet, isQ = *q == meet, isR = *r == meet;
    auto only = [&](bool wantA, bool wantP, bool wantQ, bool wantR) {
        return isA == wantA && isP == wantP && isQ == wantQ && isR == wantR;
    };
    // A true crossing: the meeting point takes the place of p to q. For a (0,0), p (10,0), q
    // (5,5), r (5,-5) the result is (0,0), (5,0), (5,-5). r is not erased, so it still marks the
    // place for the insertion.
    if (only(false, false, false, false)) {
        points.erase(p, r);
        points.insert(r, meet);
    } else if (only(true, false, false, false) || only(true, false, true, false) || only(false, false, false, true) ||
               only(false, true, false, true)) {
        // Here a lies on (q, r) or r lies on (a, p), so a and r share a line and can be joined
        // directly.
        points.erase(p, r);
    } else if (only(false, true, false, false)) {
        // p lies on (q, r): p stays as the corner and leads straight to r.
        points.erase(std::next(p), r);
    } else if (only(false, false, true, false) || only(false, true, true, false)) {
        // q lies on (a, p), so a leads to q and the rest of the chain stays as it was.
        points.erase(p, q);
    } else if (only(true, false, false, true)) {
        // a and r are the same point. r goes as well, and a is followed by whatever came after r.
        points.erase(p, std::next(r));
    }
}

void SoleConnection::removeZeroSegments(PointList& points)
{
    // std::unique drops only equal neighbours: A, A, B, A becomes A, B, A. A later return to the
    // same point is left for the loop search.
    points.erase(std::unique(points.begin(), points.end()), points.end());
}

// Zero segments go first: with them gone every cut of a found loop shortens the chain, and
// a cut that would not is taken as the end, so the search cannot find one loop for ever.
void SoleConnection::removeLoops_HV(PointList& points)
{
    removeZeroSegments(points);
    for (;;) {
        position first, second;
        // The search starts again from the front after every cut, because the cut erases points
        // that the former iterators referred to and may join segments that now touch others.
        if (!isLoop_HV(points, points.begin(), first, second))
            return;
        size_t before = points.size();
        excludeLoop_HV(points, first, second);
        removeZeroSegments(points);
        if (points.size() >= before)
            return;
    }
}

// Runs the removal on a copy, so chain changes in one assignment and is not left half cut.
void SoleConnection::removeStaticLoops_HV()
{
    PointList copy(chain);
    removeLoops_HV(copy);
    chain = copy;
}

// ---- moving an end with its entry

namespace {

// Copies the chain so that index 0 is the chosen end: A, B, C read from the last end gives C, B,
// A. The helpers below can then count from either end with the same code. storeFromEnd must get
// the same flag, or the route is turned round.
std::vector<CPoint> fromEnd(const PointList& chain, bool first)
{
    std::vector<CPoint> points(chain.begin(), chain.end());
    if (!first)
        std::reverse(points.begin(), points.end());
    return points;
}

void storeFromEnd(PointList& chain, std::vector<CPoint> points, bool first)
{
    if (!first)
        std::reverse(points.begin(), points.end());
    chain.assign(points.begin(), points.end());
}

} // namespace

// Looks for the segment of the wanted direction that is nearest to the chosen end. nearIndex is
// the index, counted from that end, of the segment's nearer point; it is untouched on false. For
// (0,0), (0,10), (20,10) from the first end, the vertical search gives 0 and the horizontal one 1.
bool SoleConnection::findEndHorzOrVertSegment(bool first, bool horizontal, unsigned long& nearIndex) const
{
    std::vector<CPoint> points = fromEnd(chain, first);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        bool matches = horizontal ? points[k].y == points[k + 1].y : points[k].x == points[k + 1].x;
        if (matches) {
            nearIndex = static_cast<unsigned long>(k);
            return true;
        }
    }
    return false;
}

// Moves every point from the end up to nearIndex and leaves the rest. Only the found segment
// changes length, while those nearer the end travel along whole. With nearIndex 1 and dx 5, (0,0),
// (0,10), (20,10) becomes (5,0), (5,10), (20,10).
void SoleConnection::changeSegmentLength_HV(bool first, unsigned long nearIndex, long dx, long dy)
{
    std::vector<CPoint> points = fromEnd(chain, first);
    for (size_t k = 0; k <= nearIndex && k < points.size(); ++k)
        points[k].Offset(dx, dy);
    storeFromEnd(chain, points, first);
}

// Puts a new end point beyond the old one, which becomes a corner. Used when the chain has no
// segment that could be stretched in the wanted direction.
void SoleConnection::addEndSegment_HV(bool first, bool horizontal, long delta)
{
    if (chain.empty())
        return;
    CPoint end = first ? chain.front() : chain.back();
    end.Offset(horizontal ? delta : 0, horizontal ? 0 : delta);
    if (first)
        chain.push_front(end);
    else
        chain.push_back(end);
}

// Moves an end by (dx, dy) while keeping all segments horizontal or vertical. Each part of the
// move stretches the nearest segment of its direction or, if there is none, adds one. (0,0),
// (0,10) moved at its first end by (3,2) first becomes (3,0), (0,0), (0,10) and then (3,2), (0,2),
// (0,10).
void SoleConnection::shiftEndPoint_HV(bool first, long dx, long dy)
{
    if (chain.empty() || (dx == 0 && dy == 0))
        return;
    // Both searches run before any change. Stretching a horizontal segment keeps the number of
    // points, so verticalAt stays valid; only an added point shifts it.
    unsigned long horizontalAt = 0, verticalAt = 0;
    bool hasHorizontal = findEndHorzOrVertSegment(first, true, horizontalAt);
    bool hasVertical = findEndHorzOrVertSegment(first, false, verticalAt);
    if (dx != 0) {
        if (hasHorizontal) {
            changeSegmentLength_HV(first, horizontalAt, dx, 0);
        } else {
            addEndSegment_HV(first, true, dx);
            ++verticalAt; // the new end point is counted from the end too
        }
    }
    if (dy != 0) {
        if (hasVertical)
            changeSegmentLength_HV(first, verticalAt, 0, dy);
        else
            addEndSegment_HV(first, false, dy);
    }
}

// ---- ways round an entry edge

CRect SoleConnection::getLickingRectForRect(const CRect& r) const
{
    return CRect(r.left - lickingMargin, r.top - lickingMargin, r.right + lickingMargin, r.bottom + lickingMargin);
}

// Maps a point of the entry's edge straight outwards onto the licking rectangle. With r
// (0,0,100,50) and a margin of 10, (50,0) gives (50,-10). out is untouched on false, so callers
// set it to a fallback first.
bool SoleConnection::findCorrespondLickingPoint(CPoint s, const CRect& r, const CRect& lick, CPoint& out)
{
    // A point inside the entry is first moved to the nearest edge, as only an edge tells which way
    // is outwards.
    if (Geom::isPointInsideRect(s, r))
        s = Geom::getEdgePointClosestToInwardPoint_HV(r, s);
    if (!Geom::isPointInRect(s, r))
        return false;
    // The order of the tests settles the corners: top and bottom are each tested before left, and
    // top before right, so the corner (100,0) of the example leads up to (100,-10).
    if (s.y == r.top)
        out = CPoint(s.x, lick.top);
    else if (s.x == r.right)
        out = CPoint(lick.right, s.y);
    else if (s.y == r.bottom)
        out = CPoint(s.x, lick.bottom);
    else if (s.x == r.left)
        out = CPoint(lick.left, s.y);
    else
        return false;
    return true;
}

// Walks along the border of lick from one point to another, adding each corner it passes.
// Clockwise from (50,0) to (30,50) on (0,0,100,50) gives (50,0), (100,0), (100,50), (30,50). If
// both points lie on the same side the way is straight, whatever the direction.
void SoleConnection::getWayByRect(bool clockwise, CPoint from, CPoint to, const CRect& lick, PointList& way)
{
    way.push_back(from);
    if (to == from)
        return;
    bool top = false, right = false, bottom = false, left = false;
    Geom::getPointOnRectPosition(from, lick, top, right, bottom, left);
    // Sides are numbered clockwise from the top, so a step of +1 or +3 modulo 4 moves to the next
    // side either way round.
    int side = top ? 0 : right ? 1 : bottom ? 2 : left ? 3 : -1;
    // Checks only the line of the side, not its length, so to is expected on the border of lick.
    auto holds = [&](int s) {
        switch (s) {
        case 0: return to.y == lick.top;
        case 1: return to.x == lick.right;
        case 2: return to.y == lick.bottom;
        default: return to.x == lick.left;
        }
    };
    // Corner at the end of each side walking clockwise, and walking counter-clockwise.
    const CPoint clockwiseCorner[4] = {CPoint(lick.right, lick.top), CPoint(lick.right, lick.bottom),
                                       CPoint(lick.left, lick.bottom), CPoint(lick.left, lick.top)};
    const CPoint counterCorner[4] = {CPoint(lick.left, lick.top), CPoint(lick.right, lick.top),
                                     CPoint(lick.right, lick.bottom), CPoint(lick.left, lick.bottom)};
    // Four turns reach every side; a point off the border ends the walk there.
    for (int turn = 0; side >= 0 && turn < 4 && !holds(side); ++turn) {
        way.push_back(clockwise ? clockwiseCorner[side] : counterCorner[side]);
        side = clockwise ? (side + 1) % 4 : (side + 3) % 4;
    }
    way.push_back(to);
}

// Builds the way from s out to the licking rectangle and along it to t, which should lie on that
// rectangle. The way keeps s as its first point.
void SoleConnection::getAnyWayByLickingRect(CPoint s, const CRect& r, const CRect& lick, CPoint t, PointList& way)
{
    way.clear();
    way.push_back(s);
    CPoint licking = s;
    if (Geom::isPointInRect(s, r))
        findCorrespondLickingPoint(s, r, lick, licking);
    if (licking == t) {
        way.push_back(licking);
        return;
    }
    // The direction of the walk comes from how the two points lie around the centre of lick.
    bool collinear = false, clockwise = false;
    Geom::isClockWise(CPoint((lick.left + lick.right) / 2, (lick.top + lick.bottom) / 2), licking, t, collinear,
                      clockwise);
    getWayByRect(clockwise, licking, t, lick, way);
}

// Leads p to the licking rectangle by horizontal and vertical steps; the last point of way is
// where it arrives. With lick (0,0,100,50), p (-20,-30) gives (-20,-30), (-20,0), (0,0).
void SoleConnection::getWayFromLickingRect_HV(const CRect& lick, CPoint p, PointList& way)
{
    // The nearer of two lines; a tie takes the second (right, bottom).
    auto nearer = [](long v, long lo, long hi) { return std::labs(v - lo) < std::labs(v - hi) ? lo : hi; };
    way.clear();
    way.push_back(p);
    if (p.x < lick.left || p.x > lick.right) {
        long x = nearer(p.x, lick.left, lick.right);
        if (p.y < lick.top || p.y > lick.bottom) {
            long y = nearer(p.y, lick.top, lick.bottom);
            way.push_back(CPoint(p.x, y));
            way.push_back(CPoint(x, y));
        } else {
            way.push_back(CPoint(x, p.y));
        }
        return;
    }
    // p lies between the left and right lines, so one vertical step is enough, also from inside.
    // On the top or bottom line already, p alone is the way.
    if (p.y != lick.top && p.y != lick.bottom)
        way.push_back(CPoint(p.x, nearer(p.y, lick.top, lick.bottom)));
}

bool SoleConnection::getBestWayAroundEdgeToEdgePoint_HV(CPoint from, const CRect& edge, CPoint to, PointList& way) const
{
    CRect lick = getLickingRectForRect(edge);
    // If to has no licking point, the walk aims at to itself.
    CPoint licking = to;
    findCorrespondLickingPoint(to, edge, lick, licking);
    getAnyWayByLickingRect(from, edge, lick, licking, way);
    way.push_back(to);
    return true;
}

bool SoleConnection::getBestWayAroundEdgeToOutsidePoint_HV(CPoint outside, const CRect& edge, CPoint edgePoint,
                                                           PointList& way) const
{
    CRect lick = getLickingRectForRect(edge);
    getWayFromLickingRect_HV(lick, outside, way);
    PointList round;
    // This part is built from the edge point towards the arrival point and then turned round. Its
    // last point is already the end of way, so it is dropped before the reversal to avoid a double
    // point.
    getAnyWayByLickingRect(edgePoint, edge, lick, way.back(), round);
    round.pop_back();
    round.reverse();
    way.insert(way.end(), round.begin(), round.end());
    return true;
}

} // namespace Zfw::Graph
