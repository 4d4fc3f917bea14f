// Attaching connection ends to entry ports: binding on request, and the snap target a dragged
// end would attach to.
#include "zfw/graph/Geom.h"
#include "zfw/graph/plane/LibDoc.h"

namespace Zfw::Graph::PlaneCtrl {

// Limits how far the drag snapping looks for entries and ports. The bindPair searches pass no such
// limit, so binding on request can reach a distant port.
const unsigned long LibDoc::ms_PORT_SEARCHING_SQUARE_HALF_SIZE_5 = 5;

void LibDoc::registerPairBinding(PlaneEntryRef entry, unsigned long port, PlaneConnectionRef connection,
                                 bool firstEnd)
{
    // A binding has two halves that must agree: the entry's port learns the connection and its
    // end, and the connection learns the entry and port number. Neither call moves the line, so
    // callers first bring the end to the port with touchToPortPoint_HV.
    entry->bindConnection(port, connection.get(), firstEnd);
    connection->bind(firstEnd, entry, port);
}

bool LibDoc::getRecommendedCorrespondingTypeDirectionForTypeDirection(PlaneEntryRef, LibPortType type,
                                                                      PortDirection direction, LibPortType& outType,
                                                                      PortDirection& outDirection)
{
    // The type comes from the library's pairing, and the direction is mirrored: out asks for in,
    // in asks for out, both stays both.
    outType = m_library.getRecommendedCorrespondingTypeForType(type);
    outDirection = direction == DirectionBoth ? DirectionBoth : direction == DirectionOut ? DirectionIn : DirectionOut;
    return true;
}

void LibDoc::getRecommendedTypeDirectionForNewFloatPort(PlaneEntryRef, LibPortType& type, PortDirection& direction)
{
    // Used when the connection has no bound end, so there is no partner port to match and the
    // neutral choice is taken.
    type = 0;
    direction = DirectionBoth;
}

bool LibDoc::findClosestCorrespondingFreePortForPort(PlaneEntryRef entry, CPoint p, PortDirection direction,
                                                     LibPortType type, unsigned long& port)
{
    bool found = false;
    unsigned long best = 0;
    // Scans the ports by number, skipping connected ones and those that may not pair with the
    // given type and direction. The strict comparison keeps the lowest number on a tie: distances
    // 12, 7, 7 pick port 1. If nothing fits, port is left untouched.
    for (unsigned long i = 0; i < entry->getPortsNumber(); ++i) {
        PortRef candidate = entry->findPortPtr(i);
        if (!candidate || candidate->isConnected() ||
            !mayConnectTwoPorts(type, direction, candidate->getType(), candidate->getDirection()))
            continue;
        unsigned long d = entry->getWayFromPointToPort_VC(p, i);
        if (!found || d < best) {
            found = true;
            best = d;
            port = i;
        }
    }
    return found;
}

bool LibDoc::createClosestCorrespondingFreePortForPort(PlaneEntryRef entry, CPoint p, PortDirection direction,
                                                       LibPortType type, unsigned long& port)
{
    LibPortType t = 0;
    PortDirection d = DirectionBoth;
    getRecommendedCorrespondingTypeDirectionForTypeDirection(entry, type, direction, t, d);
    CPoint place;
    // The port has to be inserted first, because its number is needed to set the type and
    // direction that match the other end.
    port = entry->choosePlaceAndInsertConnectedPort(p, place);
    entry->setPortTypeDirection(port, t, d);
    return true;
}

void LibDoc::bindPair(EntryRef entry, ConnectionRef connection)
{
    PlaneConnectionRef planeConnection = m_model.findConnection(connection);
    PlaneEntryRef planeEntry = m_model.findEntry(entry);
    if (planeConnection && planeEntry)
        bindPair(planeEntry, planeConnection);
}

void LibDoc::bindPair(PlaneEntryRef entry, PlaneConnectionRef connection)
{
    bool b1 = false, b2 = false;
    connection->getEndsBounding(b1, b2);
    if (b1 && b2)
        return;
    // Past the test above at most one end is bound, so b1 alone tells which one it is.
    if (!b1 && !b2)
        bindFreeConnectionToEntry(connection, entry);
    else
        bindOneEndBoundConnectionToEntry(entry, connection, b1);
}

void LibDoc::bindOneEndBoundConnectionToEntry(PlaneEntryRef entry, PlaneConnectionRef connection, bool firstBound)
{
    CRect r;
    entry->getBoundRect_VC(r);
    PlaneEntryRef other;
    unsigned long m = 0;
    // firstBound doubles as the end selector: true means the first end is bound, false the second.
    // It therefore names the bound end, and its negation the free end that is to be attached.
    connection->getEnd(firstBound, other, m);
    PortDirection direction = DirectionBoth;
    LibPortType type = 0;
    other->getPortDirectionType(m, direction, type);
    CPoint p = connection->getEndPoint_VC(!firstBound);
    unsigned long n = 0;
    // An entry with determined ports offers only its existing ones, so the search can fail and the
    // connection then stays as it was. Otherwise a new port is made.
    bool found = entry->arePortsDetermined() ? findClosestCorrespondingFreePortForPort(entry, p, direction, type, n)
                                             : createClosestCorrespondingFreePortForPort(entry, p, direction, type, n);
    if (!found)
        return;
    connection->touchToPortPoint_HV(r, entry->getPortPlace_VC(n), !firstBound);
    registerPairBinding(entry, n, connection, !firstBound);
}

void LibDoc::bindFreeConnectionToEntry(PlaneConnectionRef connection, PlaneEntryRef entry)
{
    if (entry->arePortsDetermined())
        bindFreeConnectionToFixedPortsEntry(connection, entry);
    else
        bindFreeConnectionToFloatPortsEntry(connection, entry);
}

void LibDoc::bindFreeConnectionToFloatPortsEntry(PlaneConnectionRef connection, PlaneEntryRef entry)
{
    CRect r;
    entry->getBoundRect_VC(r);
    CPoint p1 = connection->getEndPoint_VC(true), p2 = connection->getEndPoint_VC(false);
    bool in1, edge1, out1, in2, edge2, out2;
    Geom::getPointAndRectDisposition(p1, r, in1, edge1, out1);
    Geom::getPointAndRectDisposition(p2, r, in2, edge2, out2);
    // With neither end outside, the whole line lies over the entry and no end is preferred, so
    // nothing is bound.
    if (!out1 && !out2)
        return;
    bool first;
    // If just one end is outside, the other one, inside or on the edge, is attached. If both are
    // outside, the nearer one is; equal ways, say 8 and 8, choose the second end.
    if (out1 != out2)
        first = !out1;
    else
        first = Geom::getWayLengthFromOutsidePointToRect_HV(p1, r) < Geom::getWayLengthFromOutsidePointToRect_HV(p2, r);
    CPoint place;
    unsigned long n = entry->choosePlaceAndInsertConnectedPort(first ? p1 : p2, place);
    connection->touchToPortPoint_HV(r, place, first);
    registerPairBinding(entry, n, connection, first);
}

void LibDoc::bindFreeConnectionToFixedPortsEntry(PlaneConnectionRef connection, PlaneEntryRef entry)
{
    unsigned long n1 = 0, d1 = 0, n2 = 0, d2 = 0;
    bool a = entry->findClosestFreeFixedPortToPoint_VC(connection->getEndPoint_VC(true), n1, d1);
    bool b = entry->findClosestFreeFixedPortToPoint_VC(connection->getEndPoint_VC(false), n2, d2);
    if (!a && !b)
        return;
    // Takes the only end that found a port, or the nearer of two: distances 4 and 9 choose the
    // first end, 4 and 4 the second. No type is compared, as a connection with two free ends has
    // no partner port.
    bool first = a && (!b || d1 < d2);
    unsigned long n = first ? n1 : n2;
    CRect r;
    entry->getBoundRect_VC(r);
    connection->touchToPortPoint_HV(r, entry->getPortPlace_VC(n), first);
    registerPairBinding(entry, n, connection, first);
}

// ---- snapping while dragging

void LibDoc::extinguishFiredPortAndRemoveIfTemporaryIfNeeded()
{
    // A temporary port exists only for the snap and is removed again; a port the entry already had
    // just loses its highlight. The reset afterwards makes a repeated call do nothing.
    if (m_firedPort.entry) {
        if (m_firedPort.temporary)
            m_firedPort.entry->removePort(m_firedPort.port);
        else
            m_firedPort.entry->extinguishPort(m_firedPort.port);
    }
    m_firedPort = FiredPort();
}

void LibDoc::fireCorrespondingPortIfNeeded(ConnectionRef connection)
{
    PlaneConnectionRef k = m_model.findConnection(connection);
    // Runs before the search and even for an unknown connection, so the last target never lingers
    // and its temporary port can't be found as a candidate.
    extinguishFiredPortAndRemoveIfTemporaryIfNeeded();
    if (!k)
        return;
    bool b1 = false, b2 = false, m1 = false, m2 = false;
    k->getEndsBounding(b1, b2);
    k->getEndsMouseMoved(m1, m2);
    if ((b1 && m1) || (b2 && m2))
        return;
    // Adds 1 for a dragged end, 2 for a bound first end and 4 for a bound second end. Nothing
    // dragged or bound gives 0, and two bound ends at rest give 6; neither has an end to snap. A
    // bound first end with the second dragged gives 3 and searches for the second. Only 1 leaves
    // both ends open to choice.
    int kind = (m1 || m2 ? 1 : 0) + (b1 ? 2 : 0) + (b2 ? 4 : 0);
    if (kind == 0 || kind == 6)
        return;
    if (kind == 1)
        fireCorrespondingPortOfClosestEndIfPossible(k);
    else
        fireCorrespondingPortIfPossible(k, !b1);
}

void LibDoc::fireCorrespondingPortIfPossible(PlaneConnectionRef connection, bool freeEndIsFirst)
{
    const unsigned long half = ms_PORT_SEARCHING_SQUARE_HALF_SIZE_5;
    CPoint p = connection->getEndPoint_VC(freeEndIsFirst);
    unsigned long distance = 0;
    PlaneEntryRef entry = m_model.findClosestEntryToPoint(p, half, distance);
    if (!entry)
        return;
    PlaneEntryRef other;
    unsigned long m = 0;
    // Relies on the caller having checked that the opposite end is bound, because the wanted type
    // and direction are derived from that end's port.
    connection->getEnd(!freeEndIsFirst, other, m);
    PortDirection direction = DirectionBoth;
    LibPortType type = 0;
    other->getPortDirectionType(m, direction, type);
    LibPortType t = 0;
    PortDirection d = DirectionBoth;
    getRecommendedCorrespondingTypeDirectionForTypeDirection(entry, type, direction, t, d);
    unsigned long n = 0;
    if (entry->arePortsDetermined()) {
        // On determined ports the match must be free, of the wanted type and direction, and within
        // reach. It is recorded as not temporary, so clearing the snap won't remove it.
        if (!entry->findClosestFreeFixedPortToPoint_VC(p, half, t, d, n, distance))
            return;
        entry->firePort(n);
        m_firedPort = FiredPort{entry, n, false, connection, freeEndIsFirst};
        return;
    }
    bool fixed = false;
    CPoint place;
    if (!entry->findWayToFreeFixedPortOrNewFloatPort_VC(p, half, fixed, n, place, distance))
        return;
    entry->addPort(place, t, d, n);
    entry->firePort(n);
    m_firedPort = FiredPort{entry, n, true, connection, freeEndIsFirst};
}

void LibDoc::fireCorrespondingPortOfClosestEndIfPossible(PlaneConnectionRef connection)
{
    const unsigned long half = ms_PORT_SEARCHING_SQUARE_HALF_SIZE_5;
    CPoint p1 = connection->getEndPoint_VC(true), p2 = connection->getEndPoint_VC(false);
    unsigned long distance = 0;
    PlaneEntryRef e1 = m_model.findClosestEntryToPoint(p1, half, distance);
    PlaneEntryRef e2 = m_model.findClosestEntryToPoint(p2, half, distance);
    bool fixed1 = false, fixed2 = false;
    unsigned long port1 = 0, port2 = 0, d1 = 0, d2 = 0;
    CPoint place1, place2;
    // Each end searches the entry nearest to it, and the two may be different entries. An end with
    // no entry in reach drops out before its port search.
    bool a = e1 && e1->findWayToFreeFixedPortOrNewFloatPort_VC(p1, half, fixed1, port1, place1, d1);
    bool b = e2 && e2->findWayToFreeFixedPortOrNewFloatPort_VC(p2, half, fixed2, port2, place2, d2);
    if (!a && !b)
        return;
    // On equal distances the first end wins here, unlike in the bindFreeConnection methods, where
    // the second does.
    if (a && (!b || d2 >= d1))
        fireOrCreateAndFireFreeEntryPort(e1, fixed1, port1, connection, true, place1);
    else
        fireOrCreateAndFireFreeEntryPort(e2, fixed2, port2, connection, false, place2);
}

void LibDoc::fireOrCreateAndFireFreeEntryPort(PlaneEntryRef entry, bool fixed, unsigned long port,
                                              PlaneConnectionRef connection, bool firstEnd, CPoint place)
{
    // An existing port is lit with the type it has; only a newly added one gets the neutral type
    // and the temporary mark.
    if (fixed) {
        entry->firePort(port);
        m_firedPort = FiredPort{entry, port, false, connection, firstEnd};
        return;
    }
    LibPortType type = 0;
    PortDirection direction = DirectionBoth;
    getRecommendedTypeDirectionForNewFloatPort(entry, type, direction);
    unsigned long n = 0;
    entry->addPort(place, type, direction, n);
    entry->firePort(n);
    m_firedPort = FiredPort{entry, n, true, connection, firstEnd};
}

void LibDoc::connectToFiredPortIfNeeded()
{
    if (!m_firedPort.entry || !m_firedPort.connection)
        return;
    // Works on a copy, which keeps the entry and connection at hand whatever happens to
    // m_firedPort during the binding.
    FiredPort fired = m_firedPort;
    CRect r;
    fired.entry->getBoundRect_VC(r);
    fired.connection->touchToPortPoint_HV(r, fired.entry->getPortPlace_VC(fired.port), fired.firstEnd);
    registerPairBinding(fired.entry, fired.port, fired.connection, fired.firstEnd);
    // Only the highlight is taken away. The method that clears a snap would remove a temporary
    // port, but this one now carries the connection and has to stay, so the record is reset
    // directly.
    fired.entry->extinguishPort(fired.port);
    m_firedPort = FiredPort();
}

} // namespace Zfw::Graph::PlaneCtrl
