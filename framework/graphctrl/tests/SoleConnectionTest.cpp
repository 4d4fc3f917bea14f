// The routed connection: drags of ends and segments, bend points, moving an end with its
// entry, loop removal (which always ends, with no loop left), and ways round an entry edge.
#include <gtest/gtest.h>

#include <random>

#include "Printers.h"
#include "zfw/graph/SoleConnection.h"

using namespace Zfw::Graph;

namespace {

// Opens the protected route helpers to the tests.
class Route : public SoleConnection {
public:
    explicit Route(const PointList& points = {}) { chain = points; }
    PointList points() const
    {
        PointList out;
        getFullChain(out);
        return out;
    }
    using SoleConnection::excludeLoop_HV;
    using SoleConnection::getBestWayAroundEdgeToEdgePoint_HV;
    using SoleConnection::getBestWayAroundEdgeToOutsidePoint_HV;
    using SoleConnection::getLastPoint;
    using SoleConnection::isLoop_HV;
    using SoleConnection::removeLoops_HV;
    using SoleConnection::removeStaticLoops_HV;
};

PointList dragged(const PointList& start, int handle, CPoint to)
{
    Route route(start);
    route.beginDragByPointHandler(handle);
    route.dragPoint(to);
    route.endDrag();
    return route.points();
}

PointList draggedLine(const PointList& start, int segment, CPoint to)
{
    Route route(start);
    route.beginDragByLineHandler(CPoint(), std::next(route.begin(), segment));
    route.dragLine(to);
    route.endDrag();
    return route.points();
}

TEST(SoleConnectionTest, OnePointChain)
{
    Route route({CPoint(5, 5)});
    EXPECT_EQ(0u, route.getLinesNumber());
    EXPECT_FALSE(route.isPointNear_HV(CPoint(5, 5)));
    route.beginDragByPointHandler(0);
    route.dragPoint(CPoint(40, 70));
    EXPECT_EQ(1u, route.size());
    EXPECT_EQ(CPoint(40, 70), route.getFirstPoint());
    route.endDrag();
    EXPECT_EQ((PointList{CPoint(40, 70)}), route.points());
}

TEST(SoleConnectionTest, DraggingAPointMovesOnlyEnds)
{
    PointList start{CPoint(0, 0), CPoint(100, 0), CPoint(100, 50)};
    // Across the end segment the end bends; along it the end slides.
    EXPECT_EQ((PointList{CPoint(30, 20), CPoint(30, 0), CPoint(100, 0), CPoint(100, 50)}),
              dragged(start, 0, CPoint(30, 20)));
    EXPECT_EQ((PointList{CPoint(60, 0), CPoint(100, 0), CPoint(100, 50)}), dragged(start, 0, CPoint(60, 0)));
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(100, 0), CPoint(100, 80), CPoint(140, 80)}),
              dragged(start, 2, CPoint(140, 80)));
    EXPECT_EQ(start, dragged(start, 2, CPoint(40, 0))); // back over the first segment: a loop
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(100, 0), CPoint(100, 80)}), dragged(start, 2, CPoint(100, 80)));
    EXPECT_EQ(start, dragged(start, 1, CPoint(70, 70))); // an inner point stays

    // During the drag the chain is shown as head + moving + tail and the chain itself waits.
    Route route(start);
    route.beginDragByPointHandler(0);
    EXPECT_TRUE(route.isFirstPointDragging());
    EXPECT_FALSE(route.isLastPointDragging());
    route.dragPoint(CPoint(30, 20));
    EXPECT_EQ(4u, route.size());
    EXPECT_EQ(CPoint(30, 0), route.getPointByHandler(1));
    EXPECT_EQ(CPoint(0, 0), *route.begin());
    EXPECT_TRUE(route.isCornerHandler(1));
    route.endDrag();
    EXPECT_FALSE(route.isPointDragging());
}

TEST(SoleConnectionTest, DraggingASegmentMovesItParallel)
{
    // The neighbours are perpendicular and stretch.
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(0, 70), CPoint(100, 70), CPoint(100, 100)}),
              draggedLine({CPoint(0, 0), CPoint(0, 50), CPoint(100, 50), CPoint(100, 100)}, 1, CPoint(50, 70)));
    // Collinear with the next segment: the old point stays as a new bend; the free end follows.
    EXPECT_EQ((PointList{CPoint(0, 20), CPoint(100, 20), CPoint(100, 0), CPoint(200, 0)}),
              draggedLine({CPoint(0, 0), CPoint(100, 0), CPoint(200, 0)}, 0, CPoint(50, 20)));
    // A vertical segment moves sideways.
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(30, 0), CPoint(30, 50), CPoint(100, 50)}),
              draggedLine({CPoint(0, 0), CPoint(50, 0), CPoint(50, 50), CPoint(100, 50)}, 1, CPoint(30, 10)));
}

TEST(SoleConnectionTest, AStepThatMakesALoopIsNotTaken)
{
    PointList start{CPoint(0, 0), CPoint(100, 0), CPoint(100, 50), CPoint(50, 50), CPoint(50, 20)};
    Route route(start);
    route.beginDragByPointHandler(4);
    route.dragPoint(CPoint(50, 40));
    EXPECT_EQ(CPoint(50, 40), route.getLastPoint());
    route.dragPoint(CPoint(50, -20)); // would cross the first segment
    EXPECT_EQ(CPoint(50, 20), route.getLastPoint());
    route.endDrag();
    EXPECT_EQ(start, route.points());

    // The same for a segment dragged so that its neighbour would cross the first segment.
    PointList u{CPoint(0, 0), CPoint(60, 0), CPoint(60, 40), CPoint(30, 40), CPoint(30, 20)};
    EXPECT_EQ(u, draggedLine(u, 2, CPoint(45, -10)));
}

TEST(SoleConnectionTest, HandlersAndBendPoints)
{
    Route route({CPoint(0, 0), CPoint(0, 50), CPoint(100, 50)});
    CPoint grab;
    SoleConnection::position at;
    ASSERT_TRUE(route.isPointOnPointHandler(CPoint(2, 48), grab, at));
    EXPECT_EQ(CPoint(2, -2), grab);
    EXPECT_EQ(CPoint(0, 50), *at);
    EXPECT_FALSE(route.isPointOnPointHandler(CPoint(3, 50)));
    ASSERT_TRUE(route.isPointOnLineHandler(CPoint(51, 52), grab, at));
    EXPECT_EQ(CPoint(1, 2), grab);
    EXPECT_EQ(CPoint(0, 50), *at);
    EXPECT_TRUE(route.isPointOnHorzLineHandler(CPoint(50, 50)));
    EXPECT_FALSE(route.isPointOnHorzLineHandler(CPoint(0, 25)));
    EXPECT_TRUE(route.isCornerOrEndHandler(0));
    EXPECT_TRUE(route.isCornerHandler(1));
    EXPECT_EQ(CPoint(0, 0), route.getPointByHandler(7));
    EXPECT_TRUE(route.isBeginOfTheLastLine_Fixed(std::next(route.begin_c())));
    EXPECT_TRUE(route.isEndOfTheLastLine_Fixed(std::prev(route.end_c())));

    // A bend point goes on the segment near the pointer, at the segment's line.
    route.insertFixedPointToClosestPlace(CPoint(40, 52));
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(0, 50), CPoint(40, 50), CPoint(100, 50)}), route.points());
    EXPECT_FALSE(route.isCornerHandler(2));
    route.insertFixedPointToClosestPlace(CPoint(60, 60)); // near no segment
    EXPECT_EQ(4u, route.size());
    route.removeClosestFixedPointIfPossible(CPoint(0, 50)); // a corner stays
    route.removeClosestFixedPointIfPossible(CPoint(0, 0));  // an end stays
    EXPECT_EQ(4u, route.size());
    route.removeClosestFixedPointIfPossible(CPoint(41, 49));
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(0, 50), CPoint(100, 50)}), route.points());
    // A point where the chain turns back stays.
    Route back({CPoint(0, 0), CPoint(50, 0), CPoint(20, 0)});
    back.removeClosestFixedPointIfPossible(CPoint(50, 0));
    EXPECT_EQ(3u, back.size());
}

TEST(SoleConnectionTest, MovingAnEndWithItsEntry)
{
    Route route({CPoint(0, 0), CPoint(0, 50), CPoint(100, 50)});
    route.shiftEndPoint_HV(true, 10, 0);
    EXPECT_EQ((PointList{CPoint(10, 0), CPoint(10, 50), CPoint(100, 50)}), route.points());
    route.shiftEndPoint_HV(true, 0, -5); // the vertical end segment lengthens
    EXPECT_EQ((PointList{CPoint(10, -5), CPoint(10, 50), CPoint(100, 50)}), route.points());
    route.shiftEndPoint_HV(false, 0, 20); // the nearest vertical segment lengthens, the horizontal one moves
    EXPECT_EQ((PointList{CPoint(10, -5), CPoint(10, 70), CPoint(100, 70)}), route.points());

    Route vertical({CPoint(0, 0), CPoint(0, 50)});
    vertical.shiftEndPoint_HV(true, 10, 0);
    EXPECT_EQ((PointList{CPoint(10, 0), CPoint(0, 0), CPoint(0, 50)}), vertical.points());
    // Both at once: the new end point made for dx is the end that dy moves.
    Route both({CPoint(0, 0), CPoint(0, 50)});
    both.shiftEndPoint_HV(true, 10, 5);
    EXPECT_EQ((PointList{CPoint(10, 5), CPoint(0, 5), CPoint(0, 50)}), both.points());
    EXPECT_TRUE(Geom::isChainHorzVert(both.points()));
}

TEST(SoleConnectionTest, LoopRemoval)
{
    // Running back over its own start shortens the chain to that point.
    Route back({CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(0, 10), CPoint(0, 0)});
    back.removeStaticLoops_HV();
    EXPECT_EQ((PointList{CPoint(0, 0)}), back.points());
    // A crossing is cut at the crossing point.
    Route cross({CPoint(0, 0), CPoint(100, 0), CPoint(100, 50), CPoint(50, 50), CPoint(50, -20), CPoint(0, -20)});
    cross.removeStaticLoops_HV();
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(50, 0), CPoint(50, -20), CPoint(0, -20)}), cross.points());
    // Three points back at the start.
    Route three({CPoint(0, 0), CPoint(10, 0), CPoint(0, 0)});
    three.removeStaticLoops_HV();
    EXPECT_EQ((PointList{CPoint(0, 0)}), three.points());

    // A loop whose second part is the chain's last point: the chain ends there.
    PointList last{CPoint(-10, 0), CPoint(0, 0), CPoint(30, 0), CPoint(0, 0)};
    SoleConnection::position first, second;
    ASSERT_TRUE(Route::isLoop_HV(last, std::next(last.begin()), first, second));
    EXPECT_EQ(std::prev(last.end()), second);
    Route::excludeLoop_HV(last, first, second);
    EXPECT_EQ((PointList{CPoint(-10, 0), CPoint(0, 0), CPoint(0, 0)}), last);

    // Zero segments lying on later segments do not keep the search going round one loop.
    PointList zeros{CPoint(0, 0), CPoint(0, 0), CPoint(20, 0), CPoint(20, 20), CPoint(10, 20), CPoint(10, 0),
                    CPoint(10, 0), CPoint(10, -10)};
    Route::removeLoops_HV(zeros);
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(10, 0), CPoint(10, -10)}), zeros);
}

// Random orthogonal chains on a small grid (many crossings and overlaps): removal ends, keeps
// the first point and the orthogonality, and leaves no loop.
TEST(SoleConnectionTest, LoopRemovalAlwaysEndsWithoutALoop)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::uniform_int_distribution<int> length(2, 14), coordinate(0, 12), coin(0, 1);
        PointList chain{CPoint(coordinate(random), coordinate(random))};
        int count = length(random);
        while (static_cast<int>(chain.size()) < count) {
            CPoint next = chain.back();
            (coin(random) ? next.x : next.y) = coordinate(random);
            chain.push_back(next);
        }
        PointList result = chain;
        Route::removeLoops_HV(result);
        SCOPED_TRACE(round);
        ASSERT_FALSE(result.empty());
        EXPECT_EQ(chain.front(), result.front());
        EXPECT_TRUE(Geom::isChainHorzVert(result));
        SoleConnection::position first, second;
        EXPECT_FALSE(Route::isLoop_HV(result, result.begin(), first, second));
    }
}

TEST(SoleConnectionTest, WaysRoundAnEntryEdgeAtTheLickingMargin)
{
    Route route;
    CRect edge(0, 0, 50, 40);
    PointList way;
    // Both ends on the left side of an entry at x = 0: the way runs at -3.
    ASSERT_TRUE(route.getBestWayAroundEdgeToEdgePoint_HV(CPoint(0, 20), edge, CPoint(0, 30), way));
    EXPECT_EQ((PointList{CPoint(0, 20), CPoint(-3, 20), CPoint(-3, 30), CPoint(0, 30)}), way);
    // From the left side round the corner to the bottom, counter-clockwise as seen on screen.
    route.getBestWayAroundEdgeToEdgePoint_HV(CPoint(0, 20), edge, CPoint(25, 40), way);
    EXPECT_EQ((PointList{CPoint(0, 20), CPoint(-3, 20), CPoint(-3, 43), CPoint(25, 43), CPoint(25, 40)}), way);
    // From a point outside to the far side of the entry.
    ASSERT_TRUE(route.getBestWayAroundEdgeToOutsidePoint_HV(CPoint(100, 20), edge, CPoint(0, 20), way));
    EXPECT_EQ((PointList{CPoint(100, 20), CPoint(53, 20), CPoint(53, 43), CPoint(-3, 43), CPoint(-3, 20), CPoint(0, 20)}),
              way);
    EXPECT_TRUE(Geom::isChainHorzVert(way));
}

TEST(SoleConnectionTest, CopiesCarryTheDragOver)
{
    Route route({CPoint(0, 0), CPoint(100, 0), CPoint(100, 50)});
    route.beginDragByPointHandler(2);
    Route copy(route);
    copy.dragPoint(CPoint(100, 90));
    copy.endDrag();
    EXPECT_EQ((PointList{CPoint(0, 0), CPoint(100, 0), CPoint(100, 90)}), copy.points());
    route.endDrag();
    EXPECT_EQ(CPoint(100, 50), route.points().back());
    route.turnToInitial();
    EXPECT_EQ(5u, route.size());
}

} // namespace
