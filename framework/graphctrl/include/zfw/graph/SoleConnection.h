#pragma once

#include "zfw/graph/Geom.h"

namespace Zfw::Graph {

// A free stretch of an entry side.
struct ZFW_GRAPHCTRL_API Gap {
    Gap() = default;
    Gap(const CPoint& from, const CPoint& to) : begin(from), end(to) {}
    CPoint getCenter() const { return CPoint((begin.x + end.x) / 2, (begin.y + end.y) / 2); }

    CPoint begin, end;
};

// The geometric body of one diagram connection: an orthogonal polyline from its first end to its
// last end, and the state of a drag of one of its points or segments. While a drag runs, the
// chain stays as it was when the drag began; the connection shown is head + moving + tail, which
// endDrag writes back. Hit tests use a 5 by 5 box (2 units each side).
class ZFW_GRAPHCTRL_API SoleConnection {
public:
    using position = PointList::iterator;
    using const_position = PointList::const_iterator;

    static const unsigned long ms_SELECTED_ENTRY_HANDLE_BOX_HALF_SIZE_2;

    SoleConnection() = default;
    SoleConnection(const SoleConnection& other);
    SoleConnection& operator=(const SoleConnection& other);
    virtual ~SoleConnection();
    // Moves the dragged end point (inner points stay) to p, bending when it leaves its segment.
    virtual void dragPoint(CPoint p);
    // Moves the dragged segment across itself so that its midpoint goes to p's line.
    virtual void dragLine(CPoint p);

    // ---- the chain
    position begin() { return chain.begin(); }
    const_position begin_c() const { return chain.begin(); }
    position end() { return chain.end(); }
    const_position end_c() const { return chain.end(); }
    PointList::reverse_iterator rbegin() { return chain.rbegin(); }
    unsigned long size() const;
    bool isEmpty() const { return size() == 0; }
    unsigned long getLinesNumber() const;
    void getLine(unsigned long i, CPoint& a, CPoint& b) const;
    void push_frontFixed(CPoint p) { chain.push_front(p); }
    void push_backFixed(CPoint p) { chain.push_back(p); }
    void pop_frontFixed();
    void pop_backFixed();
    position insert(position at, CPoint p) { return chain.insert(at, p); }
    void setEndPoint(bool first, CPoint p);
    void clear() { chain.clear(); }
    void turnToInitial();
    CPoint getFirstPoint() const;
    void getFullChain(PointList& out) const;
    void getThreeChainsPointDragging(PointList& head, PointList& moving, PointList& tail) const;
    void getRightEndUnemptyChain(bool first, PointList& out, bool& whole, bool& head, bool& tail, bool& moving) const;
    void setChain(bool whole, bool head, bool tail, bool moving, const PointList& src);
    static void removeInternalPointsIfOnTheSameLine(PointList& points);

    // ---- hit tests and handlers
    static CPoint getLineHandlerPosByTheEnds(const CPoint& a, const CPoint& b);
    bool isPointNear_HV(CPoint p) const;
    bool isPointOnPointHandler(CPoint p);
    bool isPointOnPointHandler(CPoint p, CPoint& grab);
    bool isPointOnPointHandler(CPoint p, CPoint& grab, position& at);
    bool isPointOnLineHandler(CPoint p);
    bool isPointOnLineHandler(CPoint p, CPoint& grab, position& at);
    bool isPointOnHorzLineHandler(CPoint p);
    CPoint getPointByHandler(int i) const;
    bool isCornerHandler(int i) const;
    bool isCornerOrEndHandler(int i) const;
    bool isBeginOfTheFirstLine_Fixed(const_position at) const;
    bool isBeginOfTheLastLine_Fixed(const_position at) const;
    bool isEndOfTheLastLine_Fixed(const_position at) const;
    bool isPointDragging() const { return pointDragging; }
    bool isLineDragging() const { return lineDragging; }
    bool isFirstPointDragging() const;
    bool isLastPointDragging() const;

    // ---- editing
    void insertFixedPointToClosestPlace(CPoint p);
    void removeClosestFixedPointIfPossible(CPoint p);
    void beginDragByPointHandler(CPoint p, position at);
    void beginDragByPointHandler(int i);
    void beginDragByLineHandler(CPoint p, position at);
    void endDrag();
    // Moves an end with its entry by (dx, dy), keeping the chain orthogonal.
    void shiftEndPoint_HV(bool first, long dx, long dy);

protected:
    CPoint getLastPoint() const;
    CPoint getEndPoint(bool first) const { return first ? getFirstPoint() : getLastPoint(); }
    static void reverseIfTrue(PointList& points, bool reverse);
    static void spliceABElseBA(PointList& a, PointList& b, bool aFirst, PointList& out);

    void dragPointSimple_HV(CPoint p);
    void dragLineSimple_HV(CPoint p);
    void splitForPointDrag();
    bool splitForLineDrag();
    void merge();

    // Loops: any contact of two segments that are not neighbours, or the chain coming back to a
    // point of an earlier segment.
    static bool isLoop_HV(PointList& points, position start, position& first, position& second);
    static void excludeLoop_HV(PointList& points, position a, position q);
    static void removeLoops_HV(PointList& points);
    static void removeZeroSegments(PointList& points);
    void removeStaticLoops_HV();

    // Index, counted from the chosen end, of the near point of the first horizontal (vertical)
    // segment walking inwards.
    bool findEndHorzOrVertSegment(bool first, bool horizontal, unsigned long& nearIndex) const;
    void changeSegmentLength_HV(bool first, unsigned long nearIndex, long dx, long dy);
    void addEndSegment_HV(bool first, bool horizontal, long delta);

    // ---- ways round an entry edge, at the licking margin
    CRect getLickingRectForRect(const CRect& r) const;
    static bool findCorrespondLickingPoint(CPoint s, const CRect& r, const CRect& lick, CPoint& out);
    static void getWayByRect(bool clockwise, CPoint from, CPoint to, const CRect& lick, PointList& way);
    static void getAnyWayByLickingRect(CPoint s, const CRect& r, const CRect& lick, CPoint t, PointList& way);
    static void getWayFromLickingRect_HV(const CRect& lick, CPoint p, PointList& way);
    bool getBestWayAroundEdgeToEdgePoint_HV(CPoint from, const CRect& edge, CPoint to, PointList& way) const;
    bool getBestWayAroundEdgeToOutsidePoint_HV(CPoint outside, const CRect& edge, CPoint edgePoint,
                                               PointList& way) const;

    bool pointDragging = false;
    position draggedPoint;
    bool lineDragging = false;
    PointList chain;
    PointList headChain;
    PointList tailChain;
    PointList movingChain;
    position draggedLine;
    CPoint lineBeginAtSplit;
    CPoint lineEndAtSplit;
    long lickingMargin = 3;

private:
    void copyFrom(const SoleConnection& other);
};

} // namespace Zfw::Graph
