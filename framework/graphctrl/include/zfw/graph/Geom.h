#pragma once

#include <list>
#include <set>

#include <afxwin.h>

#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph {

using PointList = std::list<CPoint>;

// Plane geometry of the diagram: signed coordinates, y downwards, rectangles that include all
// four edges ("in") unless a test says "inside" (all edges excluded). Sides are numbered
// 0 top, 1 right, 2 bottom, 3 left; clockwise is as seen on screen. Functions ending in _HV
// expect horizontal or vertical segments. Nothing here reports errors.
class ZFW_GRAPHCTRL_API Geom {
public:
    Geom() = delete;

    static const long ms_WAY_CLEARANCE_10; // how far a tidy way passes a rectangle side

    // ---- points and rectangles
    static bool isPointInsideRect(const CPoint& p, const CRect& r);
    static bool isPointInRect(const CPoint& p, const CRect& r);
    static bool isPointOnRect_HV(const CPoint& p, const CRect& r);
    static void getPointAndRectDisposition(const CPoint& p, const CRect& r, bool& inside, bool& onBorder,
                                           bool& outside);
    // At most one side: the first of top, right, bottom, left whose line holds p (one coordinate compared).
    static void getPointOnRectPosition(const CPoint& p, const CRect& r, bool& top, bool& right, bool& bottom,
                                       bool& left);
    // Every side whose line holds p (a corner sets two).
    static void getPointOnRectPositionEx(const CPoint& p, const CRect& r, bool& top, bool& right, bool& bottom,
                                         bool& left);
    static bool areRectsDetached(const CRect& a, const CRect& b);
    static bool areRectsDetachedBySpace(const CRect& a, const CRect& b);
    static bool isRectInRect(const CRect& outer, const CRect& inner);
    static bool isRectInsideRect(const CRect& outer, const CRect& inner);

    // ---- segments
    static bool isPointOnSegment_HV(const CPoint& a, const CPoint& b, const CPoint& p);
    static bool isPointOnSegment(const CPoint& a, const CPoint& b, const CPoint& p);
    static bool isTheSameLine(const CPoint& p0, const CPoint& p1, const CPoint& p2);
    static void isClockWise(const CPoint& p0, const CPoint& p1, const CPoint& p2, bool& collinear, bool& clockwise);
    static bool areTwoSegmentsIntersected_HV(long a1, long a2, long b1, long b2);
    static bool areTwoSegmentsIntersected_HV(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2);
    static bool areTwoSegmentsIntersected(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2);
    static bool areSegmentAndRectIntersected_HV(const CPoint& a, const CPoint& b, const CRect& r);
    static bool isSegmentInRect_HV(const CPoint& a, const CPoint& b, const CRect& r);
    static bool isChainHorzVert(const PointList& chain);

    // ---- intervals on one axis (ends in any order)
    static bool getTwoSegmentsIntersection(long a1, long a2, long b1, long b2, long& lo, long& hi);
    static void getSegmentAndPointDisposition(long a, long b, long p, bool& before, bool& after, bool& atEnd);
    // [a, b] without the unit p; a single remaining piece is the first.
    static void segmentMinesPoint_HV(long a, long b, long p, long& lo1, long& hi1, bool& has1, long& lo2, long& hi2,
                                     bool& has2);
    // [a, b] without [c, d]; a single remaining piece is the first.
    static void segmentMinesSegment_HV(long a, long b, long c, long d, long& lo1, long& hi1, bool& has1, long& lo2,
                                       long& hi2, bool& has2);

    // ---- closest points and distances
    static unsigned long long getEvcklidSquare(const CPoint& p, const CPoint& q);
    static void findRectClosestPointForPoint(const CRect& r, const CPoint& p, CPoint& out);
    static CPoint getEdgePointClosestToInwardPoint_HV(const CRect& r, const CPoint& p);
    static unsigned long getWayLengthFromOutsidePointToRect_HV(const CPoint& p, const CRect& r);

    // ---- positions along the border cells of a w by h rectangle (cells 0 .. w-1, 0 .. h-1).
    // Rectangles narrower or lower than 2 cells have no walk: position 0 and cell (0, 0).
    static long getBorderCellCount(const CSize& size);
    static CPoint getEdgePointByPerimeterPosition(const CSize& size, unsigned long position, bool clockwise);
    static unsigned long getPerimeterPositionOfEdgePoint(const CSize& size, const CPoint& cell, bool clockwise);
    static CPoint convertRectDistantPointToEdgePoint(const CSize& size, const CPoint& cell, unsigned long distance,
                                                     bool clockwise);

    // ---- proportional moves from a rectangle of size oldSize to newSize (relative coordinates)
    static CPoint shiftRectEdgePointProportional(const CPoint& p, const CSize& oldSize, const CSize& newSize);
    static CPoint shiftRectInwardPointProportional(const CPoint& p, const CSize& oldSize, const CSize& newSize);
    static CPoint shiftPointRelativeRectCenterProportional(const CPoint& p, const CSize& oldSize,
                                                           const CSize& newSize);

    // ---- hit boxes (edges included)
    static CRect getRectAroundPoint_HV(const CPoint& p, unsigned long half);
    static bool isPointNearPoint_HV(const CPoint& q, const CPoint& p, unsigned long half);
    static CRect getRectAroundLine_HV(const CPoint& a, const CPoint& b, unsigned long half);
    static bool isPointNearLine_HV(const CPoint& q, const CPoint& a, const CPoint& b, unsigned long half);

    // ---- intersections; none = true comes with (0, 0)
    static CPoint getPointOfIntersectionTwoSegments(const CPoint& a1, const CPoint& a2, const CPoint& b1,
                                                    const CPoint& b2, bool& none);
    static CPoint getSinglePointOfIntersectionSegmentWithRect(const CPoint& a, const CPoint& b, const CRect& r,
                                                              bool& none);

    // ---- x and y exchanged
    static CRect transpose(const CRect& r);
    static CPoint transpose(const CPoint& p);
    static PointList transpose(const PointList& points);

    // ---- tidy ways between two rectangles around their taken border points
    using Coordinates = std::set<long>;

    static void collectSidePoints(const CRect& r, int side, long lo, long hi, const PointList& points,
                                  Coordinates& set);
    static void collectLinePoints(long lo, long hi, bool horizontal, long line, const PointList& points,
                                  Coordinates& set);
    static bool findWidestFreeGap(const Coordinates& set, long& lo, long& hi);

    static bool getTwoRectsGoodLookingWay_HV(const CRect& r1, const PointList& p1, const CRect& r2,
                                             const PointList& p2, PointList& way);
    static bool getTwoDetachedRectsGoodLookingWay_HV(const CRect& r1, const PointList& p1, const CRect& r2,
                                                     const PointList& p2, PointList& way);
    static bool getTwoIntersectedRectsGoodLookingWay_HV(const CRect& r1, const PointList& p1, const CRect& r2,
                                                        const PointList& p2, PointList& way);
    static bool getRectPointRectPointGoodLookingWay_HV(const CRect& r1, const CPoint& q1, const CRect& r2,
                                                       const CPoint& q2, PointList& way);
    static bool getRectPointRectGoodLookingWay_HV(const CRect& r1, const CPoint& q1, const CRect& r2,
                                                  const PointList& points, PointList& way);

    static bool getOneBendWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                                 PointList& way);
    static bool getTopSidesWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                                  PointList& way);
    static bool getRightSidesWay_HV(const CRect& r1, const PointList& p1, const CRect& r2, const PointList& p2,
                                    PointList& way);
    static bool getLoopWay_HV(const CRect& r, const PointList& p1, const PointList& p2, PointList& way);
    static bool getNestedRectsWay_HV(const CRect& outer, const PointList& outerPoints, const CRect& inner,
                                     const PointList& innerPoints, PointList& way);
    static bool getOverlappingRectsSideWay_HV(const CRect& r1, const PointList& p1, const CRect& r2,
                                              const PointList& p2, PointList& way);
    // The part of r's side that `other` leaves free; false when none.
    static bool getSideFreeRange(const CRect& r, int side, const CRect& other, long& lo, long& hi);
};

} // namespace Zfw::Graph
