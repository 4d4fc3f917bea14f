#pragma once

#include <list>
#include <map>

#include "zfw/graph/Items.h"

namespace Zfw::Graph {

// A point of the control's copy of a connection's chain.
class ZFW_GRAPHCTRL_API Point : public ztk::ref_obj, public tagPOINT {
public:
    Point(long px, long py, bool isFixed) : tagPOINT{px, py}, fixed(isFixed) {}

    bool fixed;
    bool marked = false;
};

// Where the pointer met a connection; index is that of the handle (0 without one).
struct ConnectionHit {
    bool selected = false;
    bool onPointHandle = false;
    bool onLineHandle = false;
    unsigned long index = 0;
    bool onLine = false;
};

// The control's wrapper of one client connection: its flags and its copy of the chain.
class ZFW_GRAPHCTRL_API Connection : public GraphItem {
public:
    using Ptr = ztk::auto_ptr<Connection>;
    using HitList = std::list<Ptr>;
    using HitMap = std::map<Ptr, ConnectionHit>;
    using Points = std::list<ztk::auto_ptr<Point>>;

    explicit Connection(ztk::auto_ptr<IConnection> client);
    ~Connection() override;

    ztk::auto_ptr<IConnection> getClient() const { return m_client; }
    // The client moves by the pointer's travel from q to p.
    void shiftPlace(CPoint p, CPoint q);

    const Points& getPoints() const { return m_points; }
    unsigned long getPointCount() const { return static_cast<unsigned long>(m_points.size()); }
    bool isBound() const;
    // Segment i is the first with a bound begin, or the last with a bound end.
    bool isSegmentBoundByEnd(unsigned long i) const;
    bool isCornerPoint(unsigned long i) const;
    void appendPoint(long x, long y);
    void setPoints(const std::list<CPoint>& points);
    void refreshPoints();

    // Records the connection with its hit when the point is on one of its segments or, while
    // it is selected, on one of its handles; asks the client for the chain.
    bool hitTest(long x, long y, HitList& list, HitMap& map);
    static bool isPointNearSegment(CPoint p, CPoint a, CPoint b);

protected:
    IMouseAction& mouseClient() const override { return *m_client; }

private:
    ConnectionParameters ask(ConnectionQueryFlag query) const;
    CPoint pointAt(unsigned long i) const;

    ztk::auto_ptr<IConnection> m_client;
    Points m_points;
};

} // namespace Zfw::Graph
