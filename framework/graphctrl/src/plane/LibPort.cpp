/*
 * Keeps one port of a diagram entry: its place, type, direction and label, its link to a
 * connection, its XML form and its drawing. The link is a plain pointer plus a flag telling which
 * end of the connection is attached; shifting, renumbering and teardown all go through that pair.
 * Loading drops an existing link and restores the flag but not the pointer, which connect sets.
 * The place stays in the entry's unscaled coordinates and is converted to the drawn size only
 * while drawing.
 */
#include "zfw/graph/plane/LibPort.h"

#include "XmlAttributes.h"
#include "zfw/graph/Geom.h"
#include "zfw/graph/plane/PlaneInterfaces.h"

namespace Zfw::Graph::PlaneCtrl {

namespace {

// One axis of a place scaled from the entry's size to its drawn size.
long scaleAxis(long value, long entryExtent, long drawnExtent)
{
    // Multiplies before dividing to keep the fraction: 10 on an entry 40 wide drawn 100 wide gives
    // 1000 / 40 = 25, while 10 / 40 first would give 0. The product is widened so that it can't
    // overflow a 32-bit long. entryExtent must not be zero.
    return static_cast<long>(static_cast<long long>(value) * drawnExtent / entryExtent);
}

} // namespace

IPortForEntry::~IPortForEntry() = default;

void LibPortInfo::fromXmlNode(ZXml::NodePtr node)
{
    ztk::string text = Xml::readText(node, "PortName", "Unnamed");
    long readX = Xml::readLong(node, "X", 0);
    long readY = Xml::readLong(node, "Y", 0);
    long readDirection = Xml::readLong(node, "Direction", 0);
    long readType = Xml::readLong(node, "Type", 0);
    name = CString(text.c_str());
    x = readX;
    y = readY;
    direction = static_cast<PortDirection>(readDirection);
    type = readType;
}

LibPort::LibPort(CString label, PortDirection direction, unsigned long number, LibPortType type)
    : m_direction(direction), m_number(number), m_label(label), m_type(type)
{
}

LibPort::~LibPort() { rebindIfConnected(); }

void LibPort::setTypeDirection(LibPortType type, PortDirection direction)
{
    m_type = type;
    m_direction = direction;
}

void LibPort::setPortInfo(const LibPortInfo& info)
{
    m_direction = info.direction;
    m_place = CPoint(info.x, info.y);
    m_placeValid = true;
    m_label = info.name;
    m_type = info.type;
}

void LibPort::shiftConnectionEndAt(long dx, long dy)
{
    // Moves only the attached end of the connection; the port's own place is left for the caller
    // to change.
    if (m_connection)
        m_connection->shiftEndAt(m_firstEnd, dx, dy);
}

void LibPort::setPlace_EC(CPoint place)
{
    m_place = place;
    m_placeValid = true;
}

void LibPort::setNumber(unsigned long number)
{
    m_number = number;
    if (!m_connection)
        return;
    // The connection keeps the port number beside the entry, so it has to be bound again under the
    // new one. getEnd is called for the entry; the old number it returns is dropped.
    PlaneEntryRef entry;
    unsigned long old = 0;
    m_connection->getEnd(m_firstEnd, entry, old);
    m_connection->bind(m_firstEnd, entry, number);
}

void LibPort::connect(IConnectionForDocAndGraphCtrl* connection, bool firstEnd)
{
    m_connection = connection;
    m_firstEnd = firstEnd;
}

void LibPort::rebindIfConnected()
{
    if (IConnectionForDocAndGraphCtrl* connection = m_connection) {
        bool firstEnd = m_firstEnd;
        // Cleared before the call, with pointer and flag held in locals, so that a call coming
        // back to this port finds no connection and the recursion ends.
        m_connection = nullptr;
        connection->rebindIfConnected(firstEnd);
    }
    m_firstEnd = true;
    m_connection = nullptr;
}

ZXml::NodePtr LibPort::toXmlNode()
{
    ZXml::NodePtr node = ZXml::makeElement("Port");
    node->setAttribute("Number", ztk::variant(static_cast<long>(m_number)));
    node->setAttribute("Type", ztk::variant(static_cast<long>(m_type)));
    node->setAttribute("Text", ztk::variant(m_label.GetString()));
    node->setAttribute("Direction", ztk::variant(static_cast<long>(m_direction)));
    // Only the end flag is stored here. The connection's own element names the entries and ports
    // it joins.
    node->setAttribute("ConnectionBegin", ztk::variant(m_firstEnd ? 1L : 0L));
    node->setAttribute("PlaceX_EC", ztk::variant(static_cast<long>(m_place.x)));
    node->setAttribute("PlaceY_EC", ztk::variant(static_cast<long>(m_place.y)));
    return node;
}

void LibPort::fromXmlNode(ZXml::NodePtr node)
{
    unsigned long number = Xml::readUnsigned(node, "Number", 0);
    long type = Xml::readLong(node, "Type", 0);
    ztk::string text = Xml::readText(node, "Text", "Untexted");
    long direction = Xml::readLong(node, "Direction", 0);
    bool firstEnd = Xml::readLong(node, "ConnectionBegin", 1) != 0;
    long x = Xml::readLong(node, "PlaceX_EC", 0);
    long y = Xml::readLong(node, "PlaceY_EC", 0);
    // Has to come before the assignments: it resets m_firstEnd to true, so running it later would
    // lose a stored ConnectionBegin of 0.
    rebindIfConnected();
    m_number = number;
    m_type = type;
    m_label = CString(text.c_str());
    m_direction = static_cast<PortDirection>(direction);
    m_firstEnd = firstEnd;
    setPlace_EC(CPoint(x, y));
}

void LibPort::drawPort(CDC* dc, CPoint origin, CSize entrySize, CSize drawnSize, unsigned long)
{
    // Guards the divisions in scaleAxis.
    if (entrySize.cx == 0 || entrySize.cy == 0)
        return;
    long xv = scaleAxis(m_place.x, entrySize.cx, drawnSize.cx);
    long yv = scaleAxis(m_place.y, entrySize.cy, drawnSize.cy);
    bool top, right, bottom, left;
    // The side is looked up in unscaled coordinates, where an entry 40 wide has its right edge at
    // 39. A port on no side isn't drawn. If several flags are set, the tests below prefer left,
    // then right, then top.
    Geom::getPointOnRectPosition(m_place, CRect(0, 0, entrySize.cx - 1, entrySize.cy - 1), top, right, bottom, left);
    if (!top && !right && !bottom && !left)
        return;

    CRect marker;
    CPoint label;
    if (left) {
        marker = CRect(0, yv - 4, 8, yv + 4);
        label = CPoint(xv + 10, yv - 10);
    } else if (right) {
        marker = CRect(drawnSize.cx - 9, yv - 4, drawnSize.cx - 1, yv + 4);
        label = CPoint(xv - 60, yv - 10);
    } else if (top) {
        marker = CRect(xv - 4, 0, xv + 4, 8);
        label = CPoint(xv - 40, yv + 20);
    } else {
        marker = CRect(xv - 4, drawnSize.cy - 9, xv + 4, drawnSize.cy - 1);
        label = CPoint(xv - 40, yv - 30);
    }

    CFont* oldFont = dc->SelectObject(Fonts::FontFactory::getFont(ms_PortNameLF));
    int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(origin.x + label.x, origin.y + label.y, m_label.GetString(), m_label.GetLength());
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);

    HBRUSH red = m_fired ? ::CreateSolidBrush(0x0000FF) : nullptr;
    HGDIOBJ oldBrush = red ? ::SelectObject(dc->GetSafeHdc(), red) : nullptr;
    const long L = marker.left, T = marker.top, R = marker.right, B = marker.bottom;
    auto triangle = [&](CPoint a, CPoint b, CPoint c) {
        POINT points[3] = {{origin.x + a.x, origin.y + a.y}, {origin.x + b.x, origin.y + b.y},
                           {origin.x + c.x, origin.y + c.y}};
        dc->Polygon(points, 3);
    };
    // An outgoing port points its tip at the entry's edge, an incoming one points it inwards, and
    // a two-way port is an ellipse.
    if (m_direction == DirectionBoth) {
        dc->Ellipse(origin.x + L, origin.y + T, origin.x + R, origin.y + B);
    } else if (m_direction == DirectionOut) {
        if (left)
            triangle({L, yv}, {R, T}, {R, B});
        else if (right)
            triangle({R, yv}, {L, T}, {L, B});
        else if (top)
            triangle({xv, T}, {L, B}, {R, B});
        else
            triangle({xv, B}, {L, T}, {R, T});
    } else if (m_direction == DirectionIn) {
        if (left)
            triangle({R, yv}, {L, T}, {L, B});
        else if (right)
            triangle({L, yv}, {R, T}, {R, B});
        else if (top)
            triangle({xv, B}, {L, T}, {R, T});
        else
            triangle({xv, T}, {L, B}, {R, B});
    }
    // The old brush goes back first, because GDI must not delete a brush that is still selected.
    if (red) {
        ::SelectObject(dc->GetSafeHdc(), oldBrush);
        ::DeleteObject(red);
    }
}

} // namespace Zfw::Graph::PlaneCtrl
