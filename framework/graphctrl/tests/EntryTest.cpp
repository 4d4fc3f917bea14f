// The control-side wrappers: an entry's lazy geometry, moves with the left and top limit,
// resizes with the minimum size, grid snapping and hit tests; a connection's hit order.
#include <gtest/gtest.h>

#include "Printers.h"
#include "FakeItems.h"
#include "zfw/graph/Connection.h"
#include "zfw/graph/EntryPair.h"

using namespace Zfw::Graph;
using fake::Node;

namespace {

struct Wrapped {
    Wrapped(long x, long y, long w, long h) : node(new Node(x, y, w, h)), entry(new Entry({}, &sink, node, nullptr))
    {
        entry->refreshFromClient();
    }
    fake::Sink sink;
    ztk::auto_ptr<Node> node;
    Entry::Ptr entry;
};

TEST(EntryTest, GeometryIsAskedOnceAndReported)
{
    fake::Sink sink;
    ztk::auto_ptr<Node> node(new Node(10, 20, 30, 40));
    Entry::Ptr entry(new Entry({}, &sink, node, nullptr));
    EXPECT_EQ(CPoint(10, 20), entry->getPlace());
    EXPECT_EQ(CPoint(10, 20), entry->getPlace());
    EXPECT_EQ(CSize(30, 40), entry->getSize());
    EXPECT_EQ((std::vector<unsigned long>{QueryPlace, QuerySize}), node->queries);
    ASSERT_EQ(2u, sink.changes.size());
    EXPECT_EQ(EntryMoved, sink.changes[0].kind); // old edges as it stood at (0, 0) with width 1
    EXPECT_EQ(EntrySized, sink.changes[1].kind);
    EXPECT_EQ(39, sink.changes[1].newRight);
    EXPECT_EQ(59, sink.changes[1].newBottom);
    EXPECT_EQ(CRect(10, 20, 39, 59), entry->getRect());
    EXPECT_EQ(CRect(9, 19, 40, 60), entry->getOuterRect());
    EXPECT_EQ(CRect(7, 17, 11, 21), entry->getHandleRect(0));
    EXPECT_EQ(CRect(22, 17, 26, 21), entry->getHandleRect(1));
    EXPECT_EQ(CRect(38, 37, 42, 41), entry->getHandleRect(3));
    EXPECT_EQ(CPoint(-5, 5), entry->toEntryCoords(5, 25));

    // Refreshing asks everything (63) or everything but the children (55), placed and sized at once.
    node->place = CPoint(50, 60);
    entry->refreshGeometry();
    entry->refreshFromClient();
    EXPECT_EQ(QueryAllButChildren, node->queries[2]);
    EXPECT_EQ(QueryAll, node->queries[3]);
    EXPECT_EQ(EntryPlacedAndSized, sink.changes.back().kind);
    EXPECT_EQ(79, sink.changes.back().oldRight);
    EXPECT_EQ(79, sink.changes.back().newRight);

    // Placed and sized before anything was known: the old edges are reported as 0.
    fake::Sink fresh;
    Entry::Ptr other(new Entry({}, &fresh, node, nullptr));
    other->refreshFromClient();
    EXPECT_EQ(0, fresh.changes.back().oldRight);
    other->notifyRemoved();
    EXPECT_EQ(EntryRemoved, fresh.changes.back().kind);
    EXPECT_EQ(79, fresh.changes.back().oldRight);
}

TEST(EntryTest, MovesStopAtTheLeftAndTopEdge)
{
    Wrapped w(5, 5, 30, 20);
    long dx = -20, dy = -2;
    w.entry->moveByAndReport(dx, dy);
    EXPECT_EQ(-5, dx);
    EXPECT_EQ(-2, dy);
    EXPECT_EQ(CPoint(0, 3), w.entry->getPlace());
    EXPECT_EQ(CRect(0, 3, 29, 22), w.entry->getRect());
    EXPECT_TRUE(w.node->calls.has("move by -5,-2 state 0"));
    dx = -1;
    dy = -10;
    w.entry->moveByAndReport(dx, dy);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(-3, dy);
    EXPECT_EQ(CPoint(0, 0), w.entry->getPlace());

    // A refused move changes nothing.
    w.node->allowMoves = false;
    dx = 40;
    dy = 40;
    w.entry->moveByAndReport(dx, dy);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(0, dy);
    EXPECT_EQ(CPoint(0, 0), w.entry->getPlace());

    // The moving bit brackets a move; the end is announced with a zero shift and the bit clear.
    w.node->allowMoves = true;
    w.entry->beginMove();
    w.entry->moveBy(4, 0);
    EXPECT_EQ("move by 4,0 state 8", w.node->calls.last());
    w.entry->endMove();
    EXPECT_EQ("move by 0,0 state 0", w.node->calls.last());
    w.entry->endMove();
    EXPECT_EQ("move by 0,0 state 0", w.node->calls.last());
}

TEST(EntryTest, ResizesKeepTheMinimumSize)
{
    Wrapped w(100, 50, 30, 20); // (100, 50, 129, 69)
    long dx = 50, dy = 0;
    w.entry->resizeByHandleAndReport(7, dx, dy); // the left handle
    EXPECT_EQ(20, dx);
    EXPECT_EQ(CRect(120, 50, 129, 69), w.entry->getRect());
    EXPECT_EQ("resize by 20,0 -20,0 state 0", w.node->calls.last());
    dx = 5;
    w.entry->resizeByHandleAndReport(7, dx, dy); // the edge only stops
    EXPECT_EQ(0, dx);
    EXPECT_EQ(10, w.entry->getSize().cx);
    dx = -500;
    w.entry->resizeByHandleAndReport(0, dx, dy); // the top-left handle never goes left of 0
    EXPECT_EQ(-120, dx);
    EXPECT_EQ(CRect(0, 50, 129, 69), w.entry->getRect());
    dx = 3;
    dy = -100;
    w.entry->resizeByHandleAndReport(4, dx, dy); // the bottom-right handle: bottom stops at top + 9
    EXPECT_EQ(3, dx);
    EXPECT_EQ(-10, dy);
    EXPECT_EQ(CRect(0, 50, 132, 59), w.entry->getRect());
    dx = 7;
    dy = 7;
    w.entry->resizeByHandleAndReport(1, dx, dy); // the top handle moves no x edge
    EXPECT_EQ(0, dx);
    EXPECT_EQ(0, dy);
    w.node->allowResizes = false;
    dx = -5;
    dy = 0;
    w.entry->resizeByHandleAndReport(3, dx, dy);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(CRect(0, 50, 132, 59), w.entry->getRect());
}

TEST(EntryTest, HandleDragFollowsThePointerOutwardsOnlyPastTheEdge)
{
    Wrapped w(100, 100, 50, 40); // (100, 100, 149, 139)
    long dx = 0, dy = 0;
    // Inside the entry moving right: the right edge is still right of the pointer.
    w.entry->dragHandle(true, false, 64, 64, 4, 125, 120, 120, 120, dx, dy);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(CRect(100, 100, 149, 139), w.entry->getRect());
    // Moving left shrinks at once.
    w.entry->dragHandle(false, false, 64, 64, 4, 140, 139, 149, 139, dx, dy);
    EXPECT_EQ(-9, dx);
    EXPECT_EQ(140, w.entry->getRightEdge());
    // Past the edge the edge follows outwards.
    w.entry->dragHandle(false, false, 64, 64, 4, 160, 150, 140, 139, dx, dy);
    EXPECT_EQ(20, dx);
    EXPECT_EQ(11, dy);
    EXPECT_EQ(CRect(100, 100, 160, 150), w.entry->getRect());
}

TEST(EntryTest, SnappedMovesJumpToTheNearerGridLine)
{
    Wrapped w(10, 0, 30, 20);
    // Pointer steps and where the left edge stands after each, grid 64.
    struct Step {
        long delta, left;
    } steps[] = {{20, 10}, {10, 64}, {10, 64}, {30, 64}, {20, 128}, {-40, 64}, {-70, 0}};
    bool first = true;
    for (const Step& step : steps) {
        long dx = step.delta, dy = 0;
        w.entry->drag(first, true, 64, 64, dx, dy);
        first = false;
        EXPECT_EQ(step.left, w.entry->getPlace().x) << "after " << step.delta;
    }
    // A grid step of 0 is no grid.
    long dx = 7, dy = 3;
    w.entry->moveSnapped(true, 0, 0, dx, dy);
    EXPECT_EQ(CPoint(7, 3), w.entry->getPlace());
}

TEST(EntryTest, SnappedResizeStopsOnTheGridLineThatKeepsTheMinimum)
{
    Wrapped w(64, 0, 100, 50); // (64, 0, 163, 49)
    long dx = -30, dy = 0;
    w.entry->resizeSnapped(true, 64, 64, 3, dx, dy); // right edge 163 - 30 = 133: nearer 128
    EXPECT_EQ(-35, dx);
    EXPECT_EQ(128, w.entry->getRightEdge());
    dx = -60;
    w.entry->resizeSnapped(false, 64, 64, 3, dx, dy); // would pass left + 9 = 73: the line 128 keeps it
    EXPECT_EQ(0, dx);
    EXPECT_EQ(128, w.entry->getRightEdge());
    dx = 50;
    dy = 5;
    w.entry->resizeSnapped(false, 64, 64, 1, dx, dy); // the top handle moves no x edge
    EXPECT_EQ(0, dx);
}

TEST(EntryTest, HitTestsOfEntries)
{
    Wrapped w(10, 10, 30, 20); // (10, 10, 39, 29), outer (9, 9, 40, 30)
    Entry::List list;
    Entry::HitMap map;
    // Unselected: only inside the outer rectangle; handles are not tested.
    w.entry->hitTest(8, 8, list, map);
    EXPECT_TRUE(list.empty());
    w.entry->hitTest(40, 30, list, map);
    ASSERT_EQ(1u, list.size());
    EXPECT_TRUE(map[w.entry].inside);
    EXPECT_FALSE(map[w.entry].onHandle);
    // Selected: a handle within 2 units of its centre, also outside the rectangle.
    w.entry->setFlag(FlagSelected);
    list.clear();
    map.clear();
    bool selectedHit = false;
    w.entry->hitTestMarkSelected(42, 7, list, map, selectedHit);
    ASSERT_EQ(1u, list.size());
    EXPECT_TRUE(selectedHit);
    EXPECT_TRUE(map[w.entry].onHandle);
    EXPECT_EQ(2u, map[w.entry].handle);
    EXPECT_FALSE(map[w.entry].inside);
    // A disabled handle is not hit.
    w.node->handles.handles[2] = false;
    w.entry->refreshFromClient();
    list.clear();
    w.entry->hitTest(42, 7, list, map);
    EXPECT_TRUE(list.empty());

    bool inside = false;
    EXPECT_EQ(3u, w.entry->distanceToPoint(13, 20, false, inside));
    EXPECT_TRUE(inside);
    EXPECT_EQ(5u, w.entry->distanceToPoint(20, 5, false, inside));
    EXPECT_FALSE(inside);
    EXPECT_EQ(5u, w.entry->distanceToPoint(42, 33, false, inside)); // 3, 4 from the corner
    EXPECT_EQ(0u, w.entry->distanceToPoint(42, 33, true, inside));

    Entry::List found;
    w.entry->collectInside(10, 9, 40, 30, found);
    EXPECT_TRUE(found.empty()); // the left edges coincide
    w.entry->collectInside(9, 9, 40, 30, found);
    EXPECT_EQ(1u, found.size());
    w.entry->collectTouching(39, 29, 60, 60, found);
    EXPECT_EQ(2u, found.size());
    w.entry->collectAtPoint(40, 20, found);
    EXPECT_EQ(2u, found.size());
}

TEST(EntryTest, MouseEventsReachTheClientInItsOwnCoordinates)
{
    Wrapped w(10, 20, 30, 20);
    w.entry->onMouseButtonDown(MK_LBUTTON, CPoint(15, 27), ButtonLeft);
    EXPECT_EQ("down 5,7", w.node->calls.last());
    w.entry->onMouseEnter();
    EXPECT_EQ("enter", w.node->calls.last());
    Entry::Ptr empty(new Entry({}, nullptr, {}, nullptr));
    EXPECT_THROW(empty->onMouseLeave(), ztk::memory_exception);
}

TEST(EntryTest, EntryPairKeepsItsBitOnTheHeldEntry)
{
    Wrapped a(0, 0, 20, 20), b(50, 0, 20, 20);
    EntryPair pair(FlagFocused);
    pair.setEntry(a.entry);
    EXPECT_TRUE(a.entry->hasFlag(FlagFocused));
    pair.setEntry(a.entry); // cleared and set again
    EXPECT_TRUE(a.entry->hasFlag(FlagFocused));
    EXPECT_EQ(EntryConnectionState::StateFocused, a.entry->getState().stateBits);
    pair.setEntryAndValue(b.entry, 7);
    EXPECT_FALSE(a.entry->hasFlag(FlagFocused));
    EXPECT_TRUE(b.entry->hasFlag(FlagFocused));
    EXPECT_EQ(7, pair.getValue());
    pair.setEntry({});
    EXPECT_FALSE(b.entry->hasFlag(FlagFocused));
}

TEST(ConnectionTest, HandlesOfASelectedConnectionComeFirst)
{
    ztk::auto_ptr<fake::Line> line(new fake::Line({CPoint(0, 0), CPoint(100, 0), CPoint(100, 50)}));
    Connection::Ptr connection(new Connection(line));
    connection->refreshPoints();
    EXPECT_EQ(3u, connection->getPointCount());
    struct Case {
        CPoint at;
        bool selected, recorded, onPoint, onLine, onLineHandle;
        unsigned long index;
    } cases[] = {
        {CPoint(1, 1), true, true, true, false, false, 0},     // the point handle before the segment
        {CPoint(50, 2), true, true, false, false, true, 0},    // the midpoint handle before the next point
        {CPoint(101, 26), true, true, false, false, true, 1},  // the second segment's midpoint
        {CPoint(70, 2), true, true, false, true, false, 0},    // on the line, no handle
        {CPoint(98, 2), true, true, true, true, false, 1},     // the corner's point handle
        {CPoint(1, 1), false, true, false, true, false, 0},    // unselected: no handles
        {CPoint(50, 3), true, false, false, false, false, 0},  // 3 away misses
    };
    for (const Case& c : cases) {
        if (c.selected)
            connection->setFlag(FlagSelected);
        else
            connection->clearFlag(FlagSelected);
        Connection::HitList list;
        Connection::HitMap map;
        EXPECT_EQ(c.recorded, connection->hitTest(c.at.x, c.at.y, list, map));
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " selected " << c.selected);
        ASSERT_EQ(c.recorded ? 1u : 0u, list.size());
        if (!c.recorded)
            continue;
        const ConnectionHit& hit = map[connection];
        EXPECT_EQ(c.selected, hit.selected);
        EXPECT_EQ(c.onPoint, hit.onPointHandle);
        EXPECT_EQ(c.onLineHandle, hit.onLineHandle);
        EXPECT_EQ(c.onLine, hit.onLine);
        EXPECT_EQ(c.index, hit.index);
    }

    EXPECT_FALSE(connection->isCornerPoint(0));
    EXPECT_TRUE(connection->isCornerPoint(1));
    EXPECT_FALSE(connection->isCornerPoint(2));
    connection->setPoints({CPoint(0, 0), CPoint(50, 0), CPoint(100, 0)});
    EXPECT_FALSE(connection->isCornerPoint(1)); // on the straight line between its neighbours

    EXPECT_FALSE(connection->isBound());
    line->end = ztk::auto_ptr<IEntry>(new Node(0, 0, 10, 10));
    EXPECT_TRUE(connection->isBound());
    EXPECT_FALSE(connection->isSegmentBoundByEnd(0));
    EXPECT_TRUE(connection->isSegmentBoundByEnd(1));
    connection->shiftPlace(CPoint(30, 40), CPoint(10, 45));
    EXPECT_EQ("shift 20,-5", line->calls.last());
}

} // namespace
