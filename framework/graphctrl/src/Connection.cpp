/*
 * Keeps a connection's points and answers questions about them with the help of its client object.
 * The chain and the entries at its two ends are asked from the client afresh, while the segment
 * and corner tests read the stored points, so refreshPoints has to run before those tests see a
 * changed chain. Hit testing walks the client's chain, not the stored points.
 */
#include "zfw/graph/Connection.h"

#include <iterator>

#include "zfw/graph/Geom.h"

namespace Zfw::Graph {

namespace {

constexpr unsigned long HandleHalf = IConnection::ms_HANDLE_BOX_HALF_SIZE_2;

} // namespace

Connection::Connection(ztk::auto_ptr<IConnection> client) : m_client(std::move(client)) {}

Connection::~Connection() = default;

ConnectionParameters Connection::ask(ConnectionQueryFlag query) const
{
    ConnectionParameters params;
    m_client->getConnectionParameters(query, params, getState());
    return params;
}

void Connection::shiftPlace(CPoint p, CPoint q) { m_client->shiftPlace(p.x - q.x, p.y - q.y, getState()); }

bool Connection::isBound() const
{
    ConnectionParameters params = ask(QueryNothing);
    return !params.beginEntry.empty() || !params.endEntry.empty();
}

// Segment i joins points i and i + 1, so with 4 points the last one is segment 2, as 2 + 2 == 4.
// Adding to i instead of subtracting from size() keeps an empty list from wrapping round.
bool Connection::isSegmentBoundByEnd(unsigned long i) const
{
    ConnectionParameters params = ask(QueryNothing);
    if (i == 0 && !params.beginEntry.empty())
        return true;
    return static_cast<size_t>(i) + 2 == m_points.size() && !params.endEntry.empty();
}

CPoint Connection::pointAt(unsigned long i) const
{
    const Point& p = **std::next(m_points.begin(), static_cast<long>(i));
    return CPoint(p.x, p.y);
}

// The two end points are no corners, nor is a point lying between its neighbours on a straight
// line; a point where the line doubles back is one.
bool Connection::isCornerPoint(unsigned long i) const
{
    if (i == 0 || static_cast<size_t>(i) + 1 >= m_points.size())
        return false;
    return !Geom::isPointOnSegment(pointAt(i - 1), pointAt(i + 1), pointAt(i));
}

void Connection::appendPoint(long x, long y) { m_points.push_back(ztk::auto_ptr<Point>(new Point(x, y, true))); }

void Connection::setPoints(const std::list<CPoint>& points)
{
    m_points.clear();
    for (const CPoint& p : points)
        appendPoint(p.x, p.y);
}

void Connection::refreshPoints() { setPoints(ask(ConnectionParameters::QueryChain).chain); }

bool Connection::isPointNearSegment(CPoint p, CPoint a, CPoint b)
{
    CRect box(std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 2, std::max(a.y, b.y) + 2);
    return Geom::isPointInRect(p, box);
}

bool Connection::hitTest(long x, long y, HitList& list, HitMap& map)
{
    std::list<CPoint> chain = ask(ConnectionParameters::QueryChain).chain;
    CPoint p(x, y);
    ConnectionHit hit;
    hit.selected = isSelected();
    unsigned long i = 0;
    for (auto point = chain.begin(); point != chain.end(); ++point, ++i) {
        if (hit.selected && Geom::isPointNearPoint_HV(p, *point, HandleHalf)) {
            hit.onPointHandle = true;
            hit.index = i;
            break;
        }
        auto next = std::next(point);
        if (next == chain.end())
            break;
        CPoint middle((point->x + next->x) / 2, (point->y + next->y) / 2);
        if (hit.selected && Geom::isPointNearPoint_HV(p, middle, HandleHalf)) {
            hit.onLineHandle = true;
            hit.index = i;
            break;
        }
        // A selected connection goes on after a line hit, because a handle further along the chain
        // still has to be found; an unselected one has no handles to look for.
        if (!hit.onLine && isPointNearSegment(p, *point, *next)) {
            hit.onLine = true;
            if (!hit.selected)
                break;
        }
    }
    if (!hit.onLine && !hit.onPointHandle && !hit.onLineHandle)
        return false;
    Ptr self(this);
    list.push_back(self);
    map[self] = hit;
    return true;
}

} // namespace Zfw::Graph
