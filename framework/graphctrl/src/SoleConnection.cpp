/*
 * Holds a connection's line as a list of points joined by horizontal and vertical segments, and
 * lets a user drag its points or segments. At rest the line is in chain. Starting a drag splits a
 * copy of it into headChain, movingChain and tailChain, and each mouse move rebuilds these from
 * the untouched chain, so moves do not add up. endDrag joins the parts back into chain. Hit tests
 * look at chain, so during a drag they see the line as it was before.
 */
#include "zfw/graph/SoleConnection.h"

#include <algorithm>
#include <iterator>

namespace Zfw::Graph {

const unsigned long SoleConnection::ms_SELECTED_ENTRY_HANDLE_BOX_HALF_SIZE_2 = 2;

namespace {

constexpr unsigned long Half = 2;

// Builds a new list and leaves the three inputs as they are.
PointList joined(const PointList& a, const PointList& b, const PointList& c)
{
    PointList out(a);
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

long indexOf(const PointList& points, SoleConnection::const_position at)
{
    return static_cast<long>(std::distance(points.begin(), at));
}

} // namespace

// ---- construction: positions are carried over by index into the copied chain

SoleConnection::SoleConnection(const SoleConnection& other) { copyFrom(other); }

SoleConnection& SoleConnection::operator=(const SoleConnection& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

SoleConnection::~SoleConnection() = default;

void SoleConnection::copyFrom(const SoleConnection& other)
{
    auto& source = const_cast<SoleConnection&>(other);
    long pointIndex = other.pointDragging ? indexOf(source.chain, other.draggedPoint) : -1;
    long lineIndex = other.lineDragging ? indexOf(source.chain, other.draggedLine) : -1;
    pointDragging = other.pointDragging;
    lineDragging = other.lineDragging;
    chain = other.chain;
    headChain = other.headChain;
    tailChain = other.tailChain;
    movingChain = other.movingChain;
    lineBeginAtSplit = other.lineBeginAtSplit;
    lineEndAtSplit = other.lineEndAtSplit;
    lickingMargin = other.lickingMargin;
    // Assigning chain may replace its nodes, so the positions are worked out only after it. An
    // index of -1 means no such drag and becomes end().
    draggedPoint = pointIndex >= 0 ? std::next(chain.begin(), pointIndex) : chain.end();
    draggedLine = lineIndex >= 0 ? std::next(chain.begin(), lineIndex) : chain.end();
}

// ---- the chain

unsigned long SoleConnection::size() const
{
    // Only a point drag counts the three parts; during a line drag the count is still that of
    // chain.
    size_t count = pointDragging ? headChain.size() + movingChain.size() + tailChain.size() : chain.size();
    return static_cast<unsigned long>(count);
}

unsigned long SoleConnection::getLinesNumber() const
{
    // The subtraction is unsigned, so an empty chain would otherwise report a huge number of
    // lines.
    return chain.size() < 2 ? 0 : static_cast<unsigned long>(chain.size() - 1);
}

void SoleConnection::getLine(unsigned long i, CPoint& a, CPoint& b) const
{
    // Line i needs points i and i + 1; with an index out of range, a and b keep the caller's
    // values.
    if (static_cast<size_t>(i) + 1 >= chain.size())
        return;
    auto at = std::next(chain.begin(), static_cast<long>(i));
    a = *at;
    b = *std::next(at);
}

void SoleConnection::pop_frontFixed()
{
    if (!chain.empty())
        chain.pop_front();
}

void SoleConnection::pop_backFixed()
{
    if (!chain.empty())
        chain.pop_back();
}

// Moves only the end itself. The neighbouring point stays, so the caller has to keep the end
// segment horizontal or vertical.
void SoleConnection::setEndPoint(bool first, CPoint p)
{
    if (chain.empty())
        return;
    (first ? chain.front() : chain.back()) = p;
}

void SoleConnection::turnToInitial()
{
    clear();
    // A sample line of four segments that alternate between vertical and horizontal, starting with
    // a vertical one.
    chain = {CPoint(10, 10), CPoint(10, 100), CPoint(100, 100), CPoint(100, 10), CPoint(200, 10)};
}

CPoint SoleConnection::getFirstPoint() const
{
    if (!pointDragging)
        return chain.empty() ? CPoint(0, 0) : chain.front();
    // Parts may be empty: when the first point itself is dragged, headChain has no points and the
    // line begins in movingChain.
    for (const PointList* part : {&headChain, &movingChain, &tailChain})
        if (!part->empty())
            return part->front();
    return CPoint(0, 0);
}

CPoint SoleConnection::getLastPoint() const
{
    if (!pointDragging)
        return chain.empty() ? CPoint(0, 0) : chain.back();
    for (const PointList* part : {&tailChain, &movingChain, &headChain})
        if (!part->empty())
            return part->back();
    return CPoint(0, 0);
}

void SoleConnection::getFullChain(PointList& out) const
{
    out = pointDragging ? joined(headChain, movingChain, tailChain) : chain;
}

void SoleConnection::getThreeChainsPointDragging(PointList& head, PointList& moving, PointList& tail) const
{
    head = headChain;
    moving = movingChain;
    tail = tailChain;
}

// Finds the part that holds the line's first or last point, copies it to out and raises the flag
// that names it. The flags come in the order setChain expects, so a caller can alter the copy and
// write it back to the same place. If all three parts are empty, out is untouched and no flag is
// set.
void SoleConnection::getRightEndUnemptyChain(bool first, PointList& out, bool& whole, bool& head, bool& tail,
                                             bool& moving) const
{
    whole = head = tail = moving = false;
    if (!pointDragging && !lineDragging) {
        out = chain;
        whole = true;
        return;
    }
    struct Part {
        const PointList* points;
        bool* flag;
    };
    Part firstEnd[] = {{&headChain, &head}, {&movingChain, &moving}, {&tailChain, &tail}};
    Part lastEnd[] = {{&tailChain, &tail}, {&movingChain, &moving}, {&headChain, &head}};
    for (const Part& part : first ? firstEnd : lastEnd) {
        if (!part.points->empty()) {
            out = *part.points;
            *part.flag = true;
            return;
        }
    }
}

// The first true flag decides, in the order whole, head, tail, moving; with none set nothing is
// written.
void SoleConnection::setChain(bool whole, bool head, bool tail, bool moving, const PointList& src)
{
    if (whole)
        chain = src;
    else if (head)
        headChain = src;
    else if (tail)
        tailChain = src;
    else if (moving)
        movingChain = src;
}

void SoleConnection::removeInternalPointsIfOnTheSameLine(PointList& points)
{
    // Removing a point creates new triples, so the scan starts again from the front until a pass
    // removes nothing. It must end, as each restart has one point fewer. The middle of a triple is
    // neither the first nor the last point, so both ends survive.
    for (bool removed = true; removed;) {
        removed = false;
        if (points.size() < 3)
            return;
        for (auto a = points.begin(), b = std::next(a), c = std::next(b); c != points.end(); ++a, ++b, ++c) {
            if (Geom::isTheSameLine(*a, *b, *c)) {
                points.erase(b);
                removed = true;
                break;
            }
        }
    }
}

void SoleConnection::reverseIfTrue(PointList& points, bool reverse)
{
    if (reverse)
        points.reverse();
}

// The leading list is copied and keeps its points, whereas the trailing one is emptied by the
// splice. out must not be the trailing list, because the assignment would overwrite it before its
// points are moved.
void SoleConnection::spliceABElseBA(PointList& a, PointList& b, bool aFirst, PointList& out)
{
    if (aFirst) {
        out = a;
        out.splice(out.end(), b);
    } else {
        out = b;
        out.splice(out.end(), a);
    }
}

// ---- hit tests and handlers

CPoint SoleConnection::getLineHandlerPosByTheEnds(const CPoint& a, const CPoint& b)
{
    // Integer midpoint: the segment from (10,100) to (100,100) has its handle at (55,100).
    return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

bool SoleConnection::isPointNear_HV(CPoint p) const
{
    // Also protects the loop below, which takes the point after begin() and so needs a point to
    // start from.
    if (chain.size() < 2)
        return false;
    for (auto a = chain.begin(), b = std::next(a); b != chain.end(); ++a, ++b)
        if (Geom::isPointNearLine_HV(p, *a, *b, Half))
            return true;
    return false;
}

bool SoleConnection::isPointOnPointHandler(CPoint p)
{
    CPoint grab;
    position at;
    return isPointOnPointHandler(p, grab, at);
}

bool SoleConnection::isPointOnPointHandler(CPoint p, CPoint& grab)
{
    position at;
    return isPointOnPointHandler(p, grab, at);
}

// The first matching point in chain order wins. grab receives the cursor's distance from that
// point, such as (2,-1) for a cursor at (12,9) on the point (10,10). On a miss, grab and at are
// not set.
bool SoleConnection::isPointOnPointHandler(CPoint p, CPoint& grab, position& at)
{
    for (auto point = chain.begin(); point != chain.end(); ++point) {
        if (Geom::isPointNearPoint_HV(p, *point, Half)) {
            grab = CPoint(p.x - point->x, p.y - point->y);
            at = point;
            return true;
        }
    }
    return false;
}

bool SoleConnection::isPointOnLineHandler(CPoint p)
{
    CPoint grab;
    position at;
    return isPointOnLineHandler(p, grab, at);
}

bool SoleConnection::isPointOnLineHandler(CPoint p, CPoint& grab, position& at)
{
    if (chain.size() < 2)
        return false;
    for (auto a = chain.begin(), b = std::next(a); b != chain.end(); ++a, ++b) {
        CPoint middle = getLineHandlerPosByTheEnds(*a, *b);
        if (Geom::isPointNearPoint_HV(p, middle, Half)) {
            grab = CPoint(p.x - middle.x, p.y - middle.y);
            // A segment is named by the position of its first point, so at always has a successor
            // in chain.
            at = a;
            return true;
        }
    }
    return false;
}

bool SoleConnection::isPointOnHorzLineHandler(CPoint p)
{
    CPoint grab;
    position at;
    // at is set only on a hit, so the test of the two ends must stay behind the && operator.
    return isPointOnLineHandler(p, grab, at) && at->y == std::next(at)->y;
}

// Counts through the joined parts during a point drag, so indexes agree with size(). A bad index
// or a line drag gives (0,0), which looks the same as a real point there. The whole chain is
// copied on each call.
CPoint SoleConnection::getPointByHandler(int i) const
{
    if (lineDragging || i < 0)
        return CPoint(0, 0);
    PointList full;
    getFullChain(full);
    if (static_cast<size_t>(i) >= full.size())
        return CPoint(0, 0);
    return *std::next(full.begin(), i);
}

bool SoleConnection::isCornerHandler(int i) const
{
    // Signed, so that count - 2 may become negative for a short chain and reject each index
    // instead of wrapping round.
    long count = static_cast<long>(size());
    if (i < 1 || i > count - 2)
        return false;
    // A point lying between its neighbours on a straight run is no corner. A point where the line
    // doubles back is one, as with x values 0, 9, 5 in one row.
    return !Geom::isPointOnSegment(getPointByHandler(i - 1), getPointByHandler(i + 1), getPointByHandler(i));
}

bool SoleConnection::isCornerOrEndHandler(int i) const
{
    long count = static_cast<long>(size());
    return i == 0 || i == count - 1 || isCornerHandler(i);
}

bool SoleConnection::isBeginOfTheFirstLine_Fixed(const_position at) const
{
    return chain.size() >= 2 && at == chain.begin();
}

bool SoleConnection::isBeginOfTheLastLine_Fixed(const_position at) const
{
    // With two points there is one line, and its begin satisfies both this test and the one for
    // the first line.
    return chain.size() >= 2 && at == std::prev(chain.end(), 2);
}

bool SoleConnection::isEndOfTheLastLine_Fixed(const_position at) const
{
    return chain.size() >= 2 && at == std::prev(chain.end());
}

bool SoleConnection::isFirstPointDragging() const
{
    return pointDragging && !chain.empty() && draggedPoint == chain.begin();
}

bool SoleConnection::isLastPointDragging() const
{
    // In a chain of one point that point is both first and last; headChain is empty then, so it
    // counts as the first only.
    return pointDragging && !headChain.empty() && !chain.empty() && draggedPoint == std::prev(chain.end());
}

// ---- editing

void SoleConnection::insertFixedPointToClosestPlace(CPoint p)
{
    if (chain.size() < 2)
        return;
    for (auto a = chain.begin(), b = std::next(a); b != chain.end(); ++a, ++b) {
        // The first segment near p is taken, even if a later one is nearer.
        if (Geom::isPointNearLine_HV(p, *a, *b, Half)) {
            // The new point is put on the segment and not at the cursor: on the line from (10,100)
            // to (100,100), a click at (40,101) inserts (40,100). A segment that is not horizontal
            // is treated as vertical.
            chain.insert(b, a->y == b->y ? CPoint(p.x, a->y) : CPoint(a->x, p.y));
            return;
        }
    }
}

void SoleConnection::removeClosestFixedPointIfPossible(CPoint p)
{
    auto point = std::find_if(chain.begin(), chain.end(),
                              [&](const CPoint& q) { return Geom::isPointNearPoint_HV(p, q, Half); });
    // The ends fix where the connection starts and stops, so they are not removed.
    if (point == chain.end() || point == chain.begin() || std::next(point) == chain.end())
        return;
    const CPoint& previous = *std::prev(point);
    const CPoint& next = *std::next(point);
    bool inHorizontal = previous.y == point->y, outHorizontal = point->y == next.y;
    // One horizontal and one vertical neighbour make a corner, and dropping it would leave a
    // slanted segment.
    if (inHorizontal != outHorizontal)
        return;
    bool between = inHorizontal ? std::min(previous.x, next.x) <= point->x && point->x <= std::max(previous.x, next.x)
                                : std::min(previous.y, next.y) <= point->y && point->y <= std::max(previous.y, next.y);
    // A point beyond both neighbours is the tip of a run that doubles back, and removing it would
    // shorten the line. With x values 0, 5, 9 the middle point goes; with 0, 9, 5 it stays.
    if (between)
        chain.erase(point);
}

void SoleConnection::beginDragByPointHandler(CPoint, position at)
{
    if (at == chain.end())
        return;
    // The position must belong to this chain and has to be stored before the split, which reads
    // it. The two drag flags exclude each other.
    draggedPoint = at;
    pointDragging = true;
    lineDragging = false;
    splitForPointDrag();
}

void SoleConnection::beginDragByPointHandler(int i)
{
    if (i < 0 || static_cast<size_t>(i) >= chain.size())
        return;
    beginDragByPointHandler(CPoint(), std::next(chain.begin(), i));
}

void SoleConnection::beginDragByLineHandler(CPoint, position at)
{
    // A line handle needs a point after it, so the last point of the chain cannot start a line
    // drag.
    if (at == chain.end() || std::next(at) == chain.end())
        return;
    draggedLine = at;
    lineDragging = true;
    pointDragging = false;
    splitForLineDrag();
}

void SoleConnection::dragPoint(CPoint p) { dragPointSimple_HV(p); }

void SoleConnection::dragLine(CPoint p) { dragLineSimple_HV(p); }

void SoleConnection::endDrag()
{
    // Merging without a drag would overwrite chain with whatever the three parts happen to hold.
    if (pointDragging || lineDragging)
        merge();
    pointDragging = lineDragging = false;
    // merge has replaced the points of chain, so the old positions are no longer valid.
    draggedPoint = draggedLine = chain.end();
}

// Divides chain around the dragged point without changing it: with five points and the third
// dragged, the parts hold 2, 1 and 2 points.
void SoleConnection::splitForPointDrag()
{
    headChain.assign(chain.begin(), draggedPoint);
    movingChain.assign(1, *draggedPoint);
    tailChain.assign(std::next(draggedPoint), chain.end());
}

bool SoleConnection::splitForLineDrag()
{
    if (draggedLine == chain.end() || std::next(draggedLine) == chain.end())
        return false;
    // The moving part is the segment's two ends: with five points and the second segment dragged,
    // the parts hold 1, 2 and 2 points.
    auto second = std::next(draggedLine);
    headChain.assign(chain.begin(), draggedLine);
    movingChain = {*draggedLine, *second};
    tailChain.assign(std::next(second), chain.end());
    lineBeginAtSplit = *draggedLine;
    lineEndAtSplit = *second;
    return true;
}

void SoleConnection::merge()
{
    chain = joined(headChain, movingChain, tailChain);
    // A drag can place a point exactly on its neighbour, and the segment of no length between them
    // is dropped here.
    removeZeroSegments(chain);
}

void SoleConnection::dragPointSimple_HV(CPoint p)
{
    if (!pointDragging)
        return;
    // Starts over from chain on each move. Otherwise a corner added by the previous move would
    // still be there and corners would pile up.
    splitForPointDrag();
    if (headChain.empty() && tailChain.empty()) {
        movingChain = {p};
        return;
    }
    // Only an end point can be dragged this way; for an inner point the fresh split stands and the
    // line keeps its shape.
    if (!headChain.empty() && !tailChain.empty())
        return;
    bool first = headChain.empty();
    CPoint start = movingChain.front();
    // a and b are the ends of the segment that touches the dragged point, in chain order; its
    // direction decides where a corner goes.
    CPoint a = first ? start : headChain.back();
    CPoint b = first ? tailChain.front() : start;
    bool horizontal = a.y == b.y;
    PointList candidate{p};
    // Moving along the end segment only makes it longer or shorter. Moving off it adds a corner:
    // if the last segment runs from (100,10) to (200,10) and the end is dragged to (220,40), the
    // corner is (220,10), and the line goes right and then down.
    if ((horizontal && p.y != start.y) || (!horizontal && p.x != start.x)) {
        CPoint corner = horizontal ? CPoint(p.x, a.y) : CPoint(a.x, p.y);
        candidate = first ? PointList{p, corner} : PointList{corner, p};
    }
    PointList whole = first ? joined({}, candidate, tailChain) : joined(headChain, candidate, {});
    position loopStart, loopEnd;
    // If the new line would form a loop, movingChain keeps the original point from the split, so
    // the line shows its shape from before the drag.
    if (!isLoop_HV(whole, whole.begin(), loopStart, loopEnd))
        movingChain = candidate;
}

void SoleConnection::dragLineSimple_HV(CPoint p)
{
    if (!lineDragging || !splitForLineDrag())
        return;
    CPoint p1 = movingChain.front(), p2 = movingChain.back();
    CPoint middle = getLineHandlerPosByTheEnds(p1, p2);
    bool horizontal = p1.y == p2.y;
    // A segment moves only across its own direction. Dragging the one from (10,100) to (100,100)
    // to the cursor (60,120) compares with the middle (55,100), giving a shift of (0,20) and the
    // new ends (10,120) and (100,120).
    CSize d = horizontal ? CSize(0, p.y - middle.y) : CSize(p.x - middle.x, 0);
    CPoint q1 = p1 + d, q2 = p2 + d;
    // If the neighbouring segment is perpendicular, it just stretches to the new end. If it runs
    // in the same direction, the old end stays as an extra point and a short step links it to the
    // moved segment. Where the part is empty, the line's own end moves along.
    bool headJoins = headChain.empty() || (horizontal ? headChain.back().x == p1.x : headChain.back().y == p1.y);
    bool tailJoins = tailChain.empty() || (horizontal ? tailChain.front().x == p2.x : tailChain.front().y == p2.y);
    PointList candidate;
    if (!headJoins)
        candidate.push_back(p1);
    candidate.push_back(q1);
    candidate.push_back(q2);
    if (!tailJoins)
        candidate.push_back(p2);
    PointList whole = joined(headChain, candidate, tailChain);
    // With a zero shift, a kept old end and the moved one coincide. Such doubles are taken out of
    // this test copy only; merge removes them from the real line when the drag ends.
    removeZeroSegments(whole);
    position loopStart, loopEnd;
    if (!isLoop_HV(whole, whole.begin(), loopStart, loopEnd))
        movingChain = candidate;
}

} // namespace Zfw::Graph
