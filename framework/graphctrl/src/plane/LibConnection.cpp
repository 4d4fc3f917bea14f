/*
 * Gives a route of horizontal and vertical segments its mouse editing, its bindings to entry ports
 * and its drawing, on top of the chain operations of SoleConnection. A drag begins on button down,
 * follows the moves through m_grab and ends on button up, with m_captured telling that a release
 * is due. A binding is known to the connection and to the entry, so freeing an end clears this
 * side and then tells the entry. touchToPortPoint_HV brings an end onto its port by one of three
 * ways, depending on where the end lies.
 */
#include "zfw/graph/plane/LibConnection.h"

#include <cstdlib>

#include "zfw/graph/Geom.h"

namespace Zfw::Graph::PlaneCtrl {

namespace {

bool has(EntryConnectionState state, unsigned long bit) { return (state.stateBits & bit) != 0; }

int penStyleOf(LineStyle style)
{
    if (style == 2)
        return PS_DOT;
    if (style == 3)
        return PS_DASH;
    return PS_SOLID;
}

// Selects a GDI object for the scope.
class Selected {
public:
    Selected(CDC* dc, CPen* pen) : m_dc(dc), m_old(::SelectObject(dc->GetSafeHdc(), pen->GetSafeHandle())) {}
    // A copy would put the old object back twice.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() { ::SelectObject(m_dc->GetSafeHdc(), m_old); }

private:
    CDC* m_dc;
    HGDIOBJ m_old;
};

} // namespace

const unsigned long LibConnection::ms_ARROW_MIN_LENGTH_15 = 15;

IConnectionForDocAndGraphCtrl::~IConnectionForDocAndGraphCtrl() = default;

LibConnection::LibConnection(IDocForConnection* document, PlaneEntryRef firstEntry, unsigned long firstPort,
                             PlaneEntryRef secondEntry, unsigned long secondPort, LineStyle lineStyle)
    : m_lineStyle(lineStyle), m_firstEntry(firstEntry), m_firstPort(firstPort), m_secondEntry(secondEntry),
      m_secondPort(secondPort), m_document(document)
{
}

LibConnection::LibConnection(IDocForConnection* document, PlaneEntryRef firstEntry, unsigned long firstPort,
                             PlaneEntryRef secondEntry, unsigned long secondPort)
    : LibConnection(document, firstEntry, firstPort, secondEntry, secondPort, 1)
{
}

// Frees both ends, so that the ports of the entries do not go on referring to a connection that is
// gone.
LibConnection::~LibConnection() { rebindIfConnected(); }

// ---- IConnection

void LibConnection::getConnectionParameters(ConnectionQueryFlag query, ConnectionParameters& params,
                                            EntryConnectionState)
{
    // A free end is reported as an empty reference with port 0, whatever port number is stored.
    params.beginEntry = m_firstEntry ? m_firstEntry->getData() : EntryRef();
    params.beginPort = m_firstEntry ? m_firstPort : 0;
    params.endEntry = m_secondEntry ? m_secondEntry->getData() : EntryRef();
    params.endPort = m_secondEntry ? m_secondPort : 0;
    // The route is copied only on request.
    if (query & ConnectionParameters::QueryChain)
        getFullChain(params.chain);
}

void LibConnection::shiftPlace(long dx, long dy, EntryConnectionState)
{
    // While this is set, getEndsMouseMoved reports both ends as moved, which the document can ask
    // for during the call below. It has to be reset afterwards, or later queries would still see a
    // shift.
    m_shifting = true;
    PointList points;
    // The points are copied out before clear and then put back one by one, each moved by the same
    // amount.
    getFullChain(points);
    clear();
    for (const CPoint& p : points)
        push_backFixed(CPoint(p.x + dx, p.y + dy));
    if (m_document)
        m_document->fireCorrespondingPortIfNeeded(getData());
    m_shifting = false;
}

void LibConnection::changeShape(bool, unsigned long index, long dx, long dy, EntryConnectionState)
{
    // Plays a whole drag in one call: take the point by its handle index, move it by (dx, dy), let
    // go. The position is read before the drag starts, as the target is counted from it.
    CPoint p = getPointByHandler(static_cast<int>(index));
    beginDragByPointHandler(static_cast<int>(index));
    dragPoint(CPoint(p.x + dx, p.y + dy));
    // Called before endDrag, because getEndsMouseMoved tells which end moves only while the drag
    // is on.
    if (m_document)
        m_document->fireCorrespondingPortIfNeeded(getData());
    endDrag();
    onEndOfChanging();
}

// ---- the mouse

void LibConnection::onMouseButtonDown(unsigned long, CPoint point, ENUMButton button, EntryConnectionState state)
{
    if (button != ButtonLeft || !has(state, EntryConnectionState::StateSelected))
        return;
    position at;
    // Point handles are tested before line handles, so a point wins where both are hit. Each test
    // also fills m_grab and at.
    if (isPointOnPointHandler(point, m_grab, at)) {
        if (m_document)
            m_document->captureMouseForConnection(getData());
        m_captured = true;
        // A bound end does not follow the mouse. The capture is taken all the same, so the moves
        // change nothing and button up still releases it.
        if (!isBoundEndPoint(at))
            beginDragByPointHandler(point, at);
    } else if (isPointOnLineHandler(point, m_grab, at)) {
        if (m_document)
            m_document->captureMouseForConnection(getData());
        m_captured = true;
        if (!isLineBoundByAnyEnd(at))
            beginDragByLineHandler(point, at);
    }
}

void LibConnection::onMouseMove(unsigned long, CPoint point, EntryConnectionState)
{
    // m_grab is the distance from the handle to the pointer at the time of the grab. Taking it off
    // keeps the handle from jumping: with m_grab (1,-1) and the pointer at (50,40) the point goes
    // to (49,41).
    if (isPointDragging())
        dragPoint(CPoint(point.x - m_grab.x, point.y - m_grab.y));
    else if (isLineDragging())
        dragLine(CPoint(point.x - m_grab.x, point.y - m_grab.y));
    if (m_document)
        m_document->fireCorrespondingPortIfNeeded(getData());
}

void LibConnection::onMouseButtonUp(unsigned long, CPoint, ENUMButton, EntryConnectionState)
{
    // A release without a capture taken by onMouseButtonDown is ignored.
    if (!m_captured)
        return;
    // The capture may have been taken without a drag, on a bound end or line, so this is checked
    // apart from m_captured.
    if (isPointDragging() || isLineDragging())
        endDrag();
    if (m_document)
        m_document->releaseMouse();
    onEndOfChanging();
    m_captured = false;
}

void LibConnection::onMouseDoubleClicked(unsigned long, CPoint point, ENUMButton button, EntryConnectionState state)
{
    if (button != ButtonLeft || !has(state, EntryConnectionState::StateSelected))
        return;
    // On a point handle a double click asks for that point to be removed; anywhere else it adds
    // one at the closest place of the route.
    if (isPointOnPointHandler(point))
        removeClosestFixedPointIfPossible(point);
    else
        insertFixedPointToClosestPlace(point);
}

// ---- bindings

void LibConnection::shiftEndAt(bool first, long dx, long dy)
{
    if (isEmpty())
        return;
    shiftEndPoint_HV(first, dx, dy);
    // The moved end can make the route touch itself, so loops are cut after the shift.
    removeStaticLoops_HV();
}

void LibConnection::bind(bool first, PlaneEntryRef entry, unsigned long port)
{
    (first ? m_firstEntry : m_secondEntry) = entry;
    (first ? m_firstPort : m_secondPort) = port;
}

// Sets this side only; the entries are not told, so their ports have to be bound by the caller.
void LibConnection::bind(PlaneEntryRef firstEntry, unsigned long firstPort, PlaneEntryRef secondEntry,
                         unsigned long secondPort)
{
    bind(true, firstEntry, firstPort);
    bind(false, secondEntry, secondPort);
}

void LibConnection::rebindIfConnected(PlaneEntryRef entry)
{
    // Both ends can sit on the same entry, so each is tested and freed on its own.
    if (m_firstEntry && m_firstEntry == entry)
        rebindIfConnected(true);
    if (m_secondEntry && m_secondEntry == entry)
        rebindIfConnected(false);
}

void LibConnection::rebindIfConnected(bool first)
{
    PlaneEntryRef& entry = first ? m_firstEntry : m_secondEntry;
    unsigned long& port = first ? m_firstPort : m_secondPort;
    if (!entry)
        return;
    // Copies are needed because the members are cleared before the call. former also keeps hold of
    // the entry until the call is over.
    PlaneEntryRef former = entry;
    unsigned long formerPort = port;
    entry.reset();
    port = 0;
    // The port clears its side; it finds this end free and does not call back.
    former->rebindIfConnected(formerPort);
}

void LibConnection::rebindIfConnected()
{
    rebindIfConnected(true);
    rebindIfConnected(false);
}

void LibConnection::rebindIfConnected(PlaneEntryRef entry, unsigned long port)
{
    // Any pair that is not the first end's is taken to be the second's, without a further test.
    // Call it only with a pair that is bound here.
    rebindIfConnected(!(m_firstEntry == entry && m_firstPort == port) ? false : true);
}

void LibConnection::getEndsBounding(bool& first, bool& second)
{
    first = static_cast<bool>(m_firstEntry);
    second = static_cast<bool>(m_secondEntry);
}

void LibConnection::getEnd(bool first, PlaneEntryRef& entry, unsigned long& port)
{
    entry = first ? m_firstEntry : m_secondEntry;
    port = first ? m_firstPort : m_secondPort;
}

void LibConnection::getEndsMouseMoved(bool& first, bool& second)
{
    first = second = false;
    // A shift moves both ends. A dragged line or point moves an end only if it includes that end;
    // without any of these both stay false.
    if (m_shifting) {
        first = second = true;
    } else if (isLineDragging()) {
        PointList points;
        getFullChain(points);
        // The ends of the dragged line are compared with the route's ends by coordinates; front
        // and back need at least one point.
        if (!points.empty()) {
            first = points.front() == lineBeginAtSplit;
            second = points.back() == lineEndAtSplit;
        }
    } else if (isPointDragging()) {
        first = isFirstPointDragging();
        second = isLastPointDragging();
    }
}

void LibConnection::isEntryAtBeginOrEnd(const PlaneEntryRef& entry, bool& atFirst, bool& atSecond)
{
    atFirst = m_firstEntry && m_firstEntry == entry;
    atSecond = m_secondEntry && m_secondEntry == entry;
}

bool LibConnection::isBoundEndPoint(const_position at) const
{
    // A point is bound when it is the outer point of the first or last line and that end has an
    // entry.
    return (m_firstEntry && isBeginOfTheFirstLine_Fixed(at)) || (m_secondEntry && isEndOfTheLastLine_Fixed(at));
}

bool LibConnection::isLineBoundByAnyEnd(const_position at) const
{
    // A line is known by its starting point, so the last line is found by its beginning, where
    // isBoundEndPoint looks for its end.
    return (m_firstEntry && isBeginOfTheFirstLine_Fixed(at)) || (m_secondEntry && isBeginOfTheLastLine_Fixed(at));
}

void LibConnection::removeFromFixedNotCornerEndPoints()
{
    PointList points;
    getFullChain(points);
    removeInternalPointsIfOnTheSameLine(points);
    setChain(true, false, false, false, points);
}

// ---- snapping an end onto a port

void LibConnection::touchToPortPoint_HV(CRect entryRect, CPoint port, bool first)
{
    if (isEmpty())
        return;
    CPoint e = getEndPoint(first);
    bool inside = false, onBorder = false, outside = false;
    // The position of the end against the entry decides the way: outside, on the border, or else
    // inside.
    Geom::getPointAndRectDisposition(e, entryRect, inside, onBorder, outside);
    if (outside)
        touchToPortPointFromOutside_HV(entryRect, port, first);
    else if (onBorder)
        touchToPortPointFromEdge_HV(entryRect, port, first);
    else
        touchToPortPointFromInwardPoint_HV(entryRect, port, first);
}

// Fetches the part of the route that holds the chosen end, with what store needs to put it back.
// Changes to it take effect only through store.
LibConnection::EndPart LibConnection::endPart(bool first) const
{
    EndPart part;
    getRightEndUnemptyChain(first, part.points, part.whole, part.head, part.tail, part.moving);
    return part;
}

// Adds a way that runs from the present end to the port. Its first point is the present end, which
// the part already has, so it goes. For the first end the way is then reversed and put in front:
// route E, X with way E, L, P becomes P, L, E, X. At the last end it is appended as it is.
void LibConnection::joinWayAtEnd(PointList way, bool first)
{
    EndPart part = endPart(first);
    if (!way.empty())
        way.pop_front();
    reverseIfTrue(way, first);
    PointList joined;
    spliceABElseBA(way, part.points, first, joined);
    // The added way may cross the route that was already there.
    removeLoops_HV(joined);
    part.points = joined;
    store(part);
}

void LibConnection::touchToPortPointFromOutside_HV(CRect entryRect, CPoint port, bool first)
{
    if (isEmpty())
        return;
    EndPart part = endPart(first);
    // If the port lies on the line of the last segment, moving the end is enough and no way round
    // is needed. A single point has no neighbour to give a line.
    if (part.points.size() > 1 && Geom::isTheSameLine(part.neighbour(first), part.end(first), port)) {
        part.end(first) = port;
        store(part);
        return;
    }
    PointList way;
    // The way starts at the end and arrives at the port, the order that joinWayAtEnd expects.
    getBestWayAroundEdgeToOutsidePoint_HV(part.end(first), entryRect, port, way);
    joinWayAtEnd(way, first);
}

void LibConnection::touchToPortPointFromEdge_HV(CRect entryRect, CPoint port, bool first)
{
    // An end that is on the port already must not be sent round the entry.
    if (isEmpty() || getEndPoint(first) == port)
        return;
    PointList way;
    getBestWayAroundEdgeToEdgePoint_HV(endPart(first).end(first), entryRect, port, way);
    joinWayAtEnd(way, first);
}

void LibConnection::touchToPortPointFromInwardPoint_HV(CRect entryRect, CPoint port, bool first)
{
    if (isEmpty())
        return;
    EndPart part = endPart(first);
    CPoint e = part.end(first);
    // The route already passes through the port, so it is cut back to it: neighbour (0,5), end
    // (20,5) and port (10,5) give the end (10,5). If the neighbour is the port itself, the end
    // point is dropped, which avoids a zero segment.
    if (part.points.size() > 1 && Geom::isPointOnSegment_HV(part.neighbour(first), e, port)) {
        if (part.neighbour(first) == port)
            first ? part.points.pop_front() : part.points.pop_back();
        else
            part.end(first) = port;
        store(part);
        return;
    }
    // Otherwise the end is led out to the nearest edge point and the rest is handled as for an end
    // on the border.
    CPoint q = Geom::getEdgePointClosestToInwardPoint_HV(entryRect, e);
    if (first)
        part.points.push_front(q);
    else
        part.points.push_back(q);
    removeLoops_HV(part.points);
    // Must come before the next call, which reads the end from the stored route again.
    store(part);
    touchToPortPointFromEdge_HV(entryRect, port, first);
}

// ---- drawing

void LibConnection::onDraw(CDC* dc, CSize offset, unsigned long zoom, const std::list<CPoint>&,
                           EntryConnectionState state, CPoint*)
{
    if (isEmpty())
        return;
    bool focused = has(state, EntryConnectionState::StateFocused);
    bool showHandles = has(state, EntryConnectionState::StateSelected);
    if (isPointDragging())
        drawPointDragging(dc, offset, zoom, focused, showHandles);
    else if (isLineDragging())
        drawLineDragging(dc, offset, zoom, focused, showHandles);
    else
        drawFullChain(dc, offset, zoom, focused, showHandles);
}

void LibConnection::drawFullChain(CDC* dc, CSize offset, unsigned long zoom, bool, bool showHandles)
{
    // Declared before selected, so the pen is taken out of the context before it is destroyed.
    CPen pen;
    pen.CreatePen(penStyleOf(m_lineStyle), 1, m_color);
    Selected selected(dc, &pen);
    PointList points, zoomed;
    getFullChain(points);
    // Arrow and handles are worked out on the zoomed points, so their sizes are in pixels and do
    // not grow with the zoom.
    zoomAndShiftChain(offset, zoom, points, zoomed);
    drawZoomedShiftedChain(dc, showHandles, zoomed, true, true);
    drawArrow(dc, showHandles, zoomed);
}

void LibConnection::drawLineDragging(CDC* dc, CSize offset, unsigned long zoom, bool focused, bool showHandles)
{
    // A line drag splits the route into the same three parts, so one routine draws both.
    drawPointDragging(dc, offset, zoom, focused, showHandles);
}

void LibConnection::drawPointDragging(CDC* dc, CSize offset, unsigned long zoom, bool, bool showHandles)
{
    PointList h0, m0, t0, head, moving, tail;
    // During a drag the route is made of a head, the moving part and a tail, and some of them can
    // be empty. Each is drawn by itself.
    getThreeChainsPointDragging(h0, m0, t0);
    zoomAndShiftChain(offset, zoom, h0, head);
    zoomAndShiftChain(offset, zoom, m0, moving);
    zoomAndShiftChain(offset, zoom, t0, tail);
    // The gap between two parts is drawn as a chain of two points of its own. The flags tell which
    // of its points count as ends of the route; this decides the handle's pen and whether a bound
    // line gets a handle.
    auto joint = [&](CPoint a, CPoint b, bool firstIsEnd, bool lastIsEnd) {
        drawZoomedShiftedChain(dc, showHandles, PointList{a, b}, firstIsEnd, lastIsEnd);
    };
    if (!head.empty())
        drawZoomedShiftedChain(dc, showHandles, head, true, moving.empty() && tail.empty());
    // Nothing moves here, so the head is joined directly to the tail.
    if (!head.empty() && moving.empty()) {
        if (!tail.empty()) {
            joint(head.back(), tail.front(), false, true);
            drawZoomedShiftedChain(dc, showHandles, tail, false, true);
        }
        return;
    }
    if (!head.empty() && !moving.empty())
        joint(head.back(), moving.front(), false, tail.empty());
    if (!moving.empty()) {
        drawZoomedShiftedChain(dc, showHandles, moving, head.empty(), tail.empty());
        if (tail.empty())
            return;
        joint(moving.back(), tail.front(), false, true);
    }
    if (!tail.empty())
        drawZoomedShiftedChain(dc, showHandles, tail, false, true);
}

void LibConnection::zoomAndShiftChain(CSize offset, unsigned long zoom, const PointList& in, PointList& out)
{
    out.clear();
    // zoom is a percentage: with 150, offset 10 and x 21 the result is 10 + 3150 / 100 = 41. The
    // product is taken in 64 bits, as it could overflow a long.
    for (const CPoint& p : in)
        out.push_back(CPoint(static_cast<long>(offset.cx + static_cast<long long>(zoom) * p.x / 100),
                             static_cast<long>(offset.cy + static_cast<long long>(zoom) * p.y / 100)));
}

void LibConnection::drawZoomedShiftedChain(CDC* dc, bool showHandles, const PointList& points, bool firstIsEnd,
                                           bool lastIsEnd)
{
    for (auto p = points.begin(); p != points.end(); ++p) {
        auto r = std::next(p);
        bool isFirst = p == points.begin();
        bool isLast = r == points.end();
        if (showHandles)
            drawPointHandler(dc, *p, (isFirst && firstIsEnd) || (isLast && lastIsEnd));
        // The last point has no line after it, so a single point gets at most its handle.
        if (isLast)
            return;
        bool rIsLast = std::next(r) == points.end();
        bool firstBoundEnd = isFirst && firstIsEnd && m_firstEntry;
        bool lastBoundEnd = rIsLast && lastIsEnd && m_secondEntry;
        // A line at a bound end gets no handle, matching onMouseButtonDown, which does not start a
        // drag on such a line.
        if (showHandles && !firstBoundEnd && !lastBoundEnd)
            drawLineHandler(dc, *p, *r);
        drawLine(dc, *p, *r);
    }
}

void LibConnection::drawPointHandler(CDC* dc, CPoint p, bool isEnd)
{
    Selected selected(dc, Pens::PenFactory::getPen(isEnd ? m_handlePen : m_linePen));
    // The first corner is repeated because Polyline does not close the figure by itself.
    const POINT square[5] = {{p.x - 2, p.y - 2}, {p.x + 2, p.y - 2}, {p.x + 2, p.y + 2}, {p.x - 2, p.y + 2}, {p.x - 2, p.y - 2}};
    dc->Polyline(square, 5);
}

void LibConnection::drawLineHandler(CDC* dc, CPoint a, CPoint b)
{
    Selected selected(dc, Pens::PenFactory::getPen(m_handlePen));
    CPoint m((a.x + b.x) / 2, (a.y + b.y) / 2);
    // A small cross on the middle of the line. LineTo leaves out its end pixel, so the strokes aim
    // at 3 to reach 2 pixels from the middle on both sides.
    dc->MoveTo(m.x - 2, m.y - 2);
    dc->LineTo(m.x + 3, m.y + 3);
    dc->MoveTo(m.x + 2, m.y - 2);
    dc->LineTo(m.x - 3, m.y + 3);
}

void LibConnection::drawLine(CDC* dc, CPoint a, CPoint b)
{
    Selected selected(dc, Pens::PenFactory::getPen(m_linePen));
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
}

void LibConnection::drawArrow(CDC* dc, bool, const PointList& points)
{
    // The arrow needs a last segment for its direction, so a single point has none.
    if (!m_showArrow || points.size() < 2)
        return;
    CPoint l = points.back();
    CPoint q = *std::next(points.rbegin());
    CPoint wing1, wing2;
    // The direction comes from the last two points, and a segment that is not horizontal is taken
    // as vertical. One shorter than 15 pixels gets no arrow. For (0,0) to (20,0) the wings start
    // at (16,-2) and (16,2) and meet at (20,0).
    if (l.y == q.y) {
        if (static_cast<unsigned long>(std::labs(l.x - q.x)) < ms_ARROW_MIN_LENGTH_15)
            return;
        bool rightwards = q.x <= l.x;
        wing1 = rightwards ? CPoint(l.x - 4, l.y - 2) : CPoint(l.x + 4, l.y + 2);
        wing2 = rightwards ? CPoint(l.x - 4, l.y + 2) : CPoint(l.x + 4, l.y - 2);
    } else {
        if (static_cast<unsigned long>(std::labs(l.y - q.y)) < ms_ARROW_MIN_LENGTH_15)
            return;
        bool downwards = q.y <= l.y;
        wing1 = downwards ? CPoint(l.x + 2, l.y - 4) : CPoint(l.x - 2, l.y + 4);
        wing2 = downwards ? CPoint(l.x - 2, l.y - 4) : CPoint(l.x + 2, l.y + 4);
    }
    drawLine(dc, wing1, l);
    drawLine(dc, wing2, l);
}

void LibConnection::debugFillPointHandler(CDC* dc, CPoint p)
{
    // FillSolidRect changes the background colour of the context, so it is saved and put back.
    COLORREF background = dc->GetBkColor();
    CRect box(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    dc->FillSolidRect(&box, m_debugFill);
    dc->SetBkColor(background);
}

} // namespace Zfw::Graph::PlaneCtrl
