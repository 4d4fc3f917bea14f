/*
 * Holds the entries and connections of a plane drawing in two lists and answers searches over
 * them. References from outside are matched by interface pointer in findEntry and findConnection,
 * which the removals also use to get the list position. New elements go to the back, so the lists
 * keep the order of creation, and this order settles which entry is found when several qualify.
 * The searches walk a list from its front, so their cost grows with its length.
 */
#include "zfw/graph/plane/DataModel.h"

#include <cstdio>

#include "zfw/graph/Geom.h"
#include "zfw/graph/plane/LibConnection.h"
#include "zfw/graph/plane/LibEntry.h"

namespace Zfw::Graph::PlaneCtrl {

DataModel::~DataModel() = default;

PlaneEntryRef DataModel::findEntry(const EntryRef& entry, EntryList::iterator& at)
{
    // The list holds the concrete type, so its pointer is converted to the interface before the
    // comparison; the two addresses may differ for one object. at is set only when the entry is
    // found.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (static_cast<IEntry*>(it->get()) == entry.get()) {
            at = it;
            return *it;
        }
    return {};
}

PlaneEntryRef DataModel::findEntry(const EntryRef& entry)
{
    EntryList::iterator at;
    return findEntry(entry, at);
}

PlaneEntryRef DataModel::findEntryByNumber(unsigned long number)
{
    for (auto& entry : m_entries)
        if (entry->getUniqStoringNumber() == number)
            return entry;
    return {};
}

PlaneConnectionRef DataModel::findConnection(const ConnectionRef& connection, ConnectionList::iterator& at)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        if (static_cast<IConnection*>(it->get()) == connection.get()) {
            at = it;
            return *it;
        }
    return {};
}

PlaneConnectionRef DataModel::findConnection(const ConnectionRef& connection)
{
    ConnectionList::iterator at;
    return findConnection(connection, at);
}

void DataModel::getListOfTopEntries(std::list<EntryRef>*& entries)
{
    // The caller supplies the list, so the pointer must refer to one; its former content is
    // dropped.
    entries->clear();
    for (auto& entry : m_entries)
        entries->push_back(EntryRef(entry));
}

void DataModel::getListOfDocsConnections(std::list<ConnectionRef>*& connections)
{
    connections->clear();
    for (auto& connection : m_connections)
        connections->push_back(ConnectionRef(connection));
}

void DataModel::getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections)
{
    connections->clear();
    for (auto& connection : m_connections)
        if (connection->isThePointNear(point))
            connections->push_back(ConnectionRef(connection));
}

bool DataModel::isPointOnConnection(CPoint point)
{
    for (auto& connection : m_connections)
        if (connection->isThePointNear(point))
            return true;
    return false;
}

PlaneEntryRef DataModel::findClosestEntryToPoint(CPoint point, unsigned long radius, unsigned long& distance)
{
    long r = static_cast<long>(radius);
    // The search area is a square of side 2 * radius around the point, so an entry near one of its
    // corners can be farther away than radius.
    CRect square(point.x - r, point.y - r, point.x + r, point.y + r);
    PlaneEntryRef candidate;
    unsigned long best = 0;
    for (auto& entry : m_entries) {
        CRect bound;
        entry->getBoundRect_VC(bound);
        if (Geom::areRectsDetached(bound, square))
            continue;
        // An entry that holds the point wins at once with distance 0, even over a near one found
        // earlier.
        if (Geom::isPointInRect(point, bound)) {
            distance = 0;
            return entry;
        }
        unsigned long d = Geom::getWayLengthFromOutsidePointToRect_HV(point, bound);
        // Only a smaller distance replaces the candidate, so the earlier entry wins a tie.
        if (!candidate || d < best) {
            candidate = entry;
            best = d;
        }
    }
    // distance is left as it was when no entry is in reach, so test the returned reference first.
    if (candidate)
        distance = best;
    return candidate;
}

void DataModel::getListOfEntryConnections(const PlaneEntryRef& entry, ConnectionList& list)
{
    list.clear();
    for (auto& connection : m_connections) {
        bool first = false, second = false;
        connection->getEndsBounding(first, second);
        PlaneEntryRef bound;
        unsigned long port = 0;
        // port is required by getEnd but is not used here; only the entry counts.
        if (first) {
            connection->getEnd(true, bound, port);
            if (bound == entry) {
                list.push_back(connection);
                // A connection with both ends on this entry is listed once, as its second end is
                // not looked at any more.
                continue;
            }
        }
        if (second) {
            connection->getEnd(false, bound, port);
            if (bound == entry)
                list.push_back(connection);
        }
    }
}

PlaneEntryRef DataModel::addNewEntry(IDocForEntry* document, CPoint place, long type)
{
    char name[32];
    // The number is the current count: the first entry is "Node 0". Names can repeat, for after
    // removing one of three entries the next is "Node 2" again, so they do not identify an entry.
    std::snprintf(name, sizeof name, "Node %d", static_cast<int>(m_entries.size()));
    PlaneEntryRef entry(new LibEntry(document, string(ztk::string(name)), type));
    m_entries.push_back(entry);
    entry->setPlace_VC(place);
    return entry;
}

PlaneConnectionRef DataModel::addNewConnection(IDocForConnection* document, CPoint first, CPoint second)
{
    // Starts with both ends unbound and with line style 1; the two points form its first route.
    // Binding to ports is a separate step.
    PlaneConnectionRef connection(new LibConnection(document, {}, 0, {}, 0, 1));
    m_connections.push_back(connection);
    connection->addPoint(first);
    connection->addPoint(second);
    return connection;
}

void DataModel::removeEntry(const EntryRef& entry)
{
    if (m_entries.empty())
        return;
    EntryList::iterator at;
    // Erases only the list's reference. An entry that is not in the list leaves the model
    // unchanged.
    if (findEntry(entry, at))
        m_entries.erase(at);
}

void DataModel::removeConnection(const ConnectionRef& connection)
{
    ConnectionList::iterator at;
    if (findConnection(connection, at))
        m_connections.erase(at);
}

} // namespace Zfw::Graph::PlaneCtrl
