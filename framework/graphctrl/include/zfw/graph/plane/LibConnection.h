/*
 * Combines the routed chain of SoleConnection with what a diagram line needs besides: a binding of
 * each end to an entry and port, drawing, mouse handling and XML storage. The bindings live in
 * m_firstEntry, m_firstPort, m_secondEntry and m_secondPort, apart from the points, so moving an
 * entry calls for a rebind to bring the two together. To re-route an end, the part of the chain
 * holding it is copied out with endPart, changed and written back with store, both at rest and
 * during a drag.
 */
#pragma once

#include "zfw/graph/PenFactory.h"
#include "zfw/graph/SoleConnection.h"
#include "zfw/graph/plane/PlaneInterfaces.h"

namespace Zfw::Graph::PlaneCtrl {

// A line of the diagram: a routed orthogonal chain whose ends may each be bound to an entry's
// port. The first end is at the chain's first point, the second at its last.
class ZFW_GRAPHCTRL_API LibConnection : public IConnectionForDocAndGraphCtrl, public SoleConnection {
public:
    static const unsigned long ms_ARROW_MIN_LENGTH_15;

    LibConnection(IDocForConnection* document, PlaneEntryRef firstEntry, unsigned long firstPort,
                  PlaneEntryRef secondEntry, unsigned long secondPort, LineStyle lineStyle);
    ~LibConnection() override;

    // IConnection
    void getConnectionParameters(ConnectionQueryFlag query, ConnectionParameters& params,
                                 EntryConnectionState state) override;
    void onDraw(CDC* dc, CSize offset, unsigned long zoom, const std::list<CPoint>& extra,
                EntryConnectionState state, CPoint* dragPoint) override;
    void onSetFocus(EntryConnectionState) override {}
    void onKillFocus(EntryConnectionState) override {}
    void shiftPlace(long dx, long dy, EntryConnectionState state) override;
    void changeShape(bool flag, unsigned long index, long dx, long dy, EntryConnectionState state) override;

    // IMouseAction (diagram coordinates)
    void onMouseMove(unsigned long keyFlags, CPoint point, EntryConnectionState state) override;
    void onMouseClicked(unsigned long, CPoint, ENUMButton, EntryConnectionState) override {}
    void onMouseDoubleClicked(unsigned long keyFlags, CPoint point, ENUMButton button,
                              EntryConnectionState state) override;
    void onMouseButtonDown(unsigned long keyFlags, CPoint point, ENUMButton button, EntryConnectionState state) override;
    void onMouseButtonUp(unsigned long keyFlags, CPoint point, ENUMButton button, EntryConnectionState state) override;
    void onMouseEnter() override {}
    void onMouseLeave() override {}

    // IConnectionForDocAndGraphCtrl
    ConnectionRef getData() override { return ConnectionRef(this); }
    void shiftEndAt(bool first, long dx, long dy) override;
    bool isThePointNear(CPoint point) override { return isPointNear_HV(point); }
    ZXml::NodePtr toXmlNode() override;
    // Each entry comes back as a number, while bind wants a PlaneEntryRef. The caller has to look
    // the number up, for instance with LibDoc::findEntryByNumber, so entries must be loaded before
    // the connections that refer to them.
    void fromXmlNode(ZXml::NodePtr node, unsigned long& firstEntry, unsigned long& firstPort,
                     unsigned long& secondEntry, unsigned long& secondPort) override;
    // Appends at the second end without routing or checking. Points must arrive from first to
    // last, each level with or straight above or below the previous one, or the chain is no longer
    // orthogonal.
    void addPoint(CPoint point) override { push_backFixed(point); }
    void bind(bool first, PlaneEntryRef entry, unsigned long port) override;
    void rebindIfConnected(PlaneEntryRef entry) override;
    // Pass a real bool here and a PlaneEntryRef to the overload above: a raw entry pointer would
    // select this one, since pointer to bool is a standard conversion and outranks a user-defined
    // one.
    void rebindIfConnected(bool first) override;
    void rebindIfConnected() override;
    void getEndsBounding(bool& first, bool& second) override;
    void getEnd(bool first, PlaneEntryRef& entry, unsigned long& port) override;
    CPoint getEndPoint_VC(bool first) override { return getEndPoint(first); }
    void touchToPortPoint_HV(CRect entryRect, CPoint port, bool first) override;
    void getEndsMouseMoved(bool& first, bool& second) override;

    virtual void bind(PlaneEntryRef firstEntry, unsigned long firstPort, PlaneEntryRef secondEntry,
                      unsigned long secondPort);
    virtual void rebindIfConnected(PlaneEntryRef entry, unsigned long port);
    virtual void getFixedPoints(PointList& points) { getFullChain(points); }
    virtual void onEndOfChanging() {}
    // Drawing has one routine for each state of SoleConnection: at rest, segment drag and point
    // drag. During a drag the line shown consists of headChain, movingChain and tailChain, while
    // chain still has the old shape.
    virtual void drawFullChain(CDC* dc, CSize offset, unsigned long zoom, bool focused, bool showHandles);
    virtual void drawLineDragging(CDC* dc, CSize offset, unsigned long zoom, bool focused, bool showHandles);
    virtual void drawPointDragging(CDC* dc, CSize offset, unsigned long zoom, bool focused, bool showHandles);
    virtual void zoomAndShiftChain(CSize offset, unsigned long zoom, const PointList& in, PointList& out);
    virtual void drawZoomedShiftedChain(CDC* dc, bool showHandles, const PointList& points, bool firstIsEnd,
                                        bool lastIsEnd);
    virtual void drawPointHandler(CDC* dc, CPoint p, bool isEnd);
    virtual void drawLineHandler(CDC* dc, CPoint a, CPoint b);
    virtual void drawLine(CDC* dc, CPoint a, CPoint b);
    virtual void drawArrow(CDC* dc, bool showHandles, const PointList& points);
    virtual void debugFillPointHandler(CDC* dc, CPoint p);
    virtual PlaneEntryRef getBeginEntry() { return m_firstEntry; }
    virtual unsigned long getBeginPort() { return m_firstPort; }
    virtual PlaneEntryRef getEndEntry() { return m_secondEntry; }
    virtual unsigned long getEndPort() { return m_secondPort; }
    virtual void touchToPortPointFromOutside_HV(CRect entryRect, CPoint port, bool first);
    virtual void touchToPortPointFromEdge_HV(CRect entryRect, CPoint port, bool first);
    virtual void touchToPortPointFromInwardPoint_HV(CRect entryRect, CPoint port, bool first);

    void isEntryAtBeginOrEnd(const PlaneEntryRef& entry, bool& atFirst, bool& atSecond);
    bool isBoundEndPoint(const_position at) const;
    bool isLineBoundByAnyEnd(const_position at) const;
    void removeFromFixedNotCornerEndPoints();

    LineStyle getLineStyle() const { return m_lineStyle; }
    void setLineStyle(LineStyle style) { m_lineStyle = style; }
    bool isCaptured() const { return m_captured; }

protected:
    // For derived connections: a plain line style and colour.
    LibConnection(IDocForConnection* document, PlaneEntryRef firstEntry, unsigned long firstPort,
                  PlaneEntryRef secondEntry, unsigned long secondPort);

private:
    // The part of the chain (whole, or a drag part) that holds one end.
    struct EndPart {
        PointList points;
        bool whole = false, head = false, tail = false, moving = false;
        // Returns a reference into this copy, so assigning to it moves the end here only; the
        // connection changes when store is called. The list must not be empty.
        CPoint& end(bool first) { return first ? points.front() : points.back(); }
        // Needs at least two points; with one, std::next yields the end position and dereferencing
        // it is undefined. For (0,0), (10,0), (10,20) both neighbour(true) and neighbour(false)
        // give (10,0), the point next to either end.
        CPoint neighbour(bool first) const { return first ? *std::next(points.begin()) : *std::next(points.rbegin()); }
    };
    EndPart endPart(bool first) const;
    // The flags go back as endPart set them, so the points land in the list they were taken from.
    // All four are bool, so a swapped pair would compile and overwrite another part.
    void store(const EndPart& part) { setChain(part.whole, part.head, part.tail, part.moving, part.points); }
    void joinWayAtEnd(PointList way, bool first);

    LineStyle m_lineStyle = 1;
    long m_form = 0;
    unsigned long m_color = 0xFF0000;
    PlaneEntryRef m_firstEntry;
    unsigned long m_firstPort = 0;
    PlaneEntryRef m_secondEntry;
    unsigned long m_secondPort = 0;
    bool m_showArrow = true;
    bool m_captured = false;
    bool m_shifting = false;
    CPoint m_grab;
    IDocForConnection* m_document;
    // COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is pure blue and the 0x0000FF of m_linePen
    // is pure red.
    Pens::LOGPen m_handlePen{PS_SOLID, 1, 0xFF0000};
    Pens::LOGPen m_linePen{PS_SOLID, 1, 0x0000FF};
    COLORREF m_debugFill = 0;
};

} // namespace Zfw::Graph::PlaneCtrl
