/*
 * Stores what one block diagram consists of and answers searches over it. LibDoc holds a DataModel
 * by value and forwards the control's questions to it, while LibChipInfo is the element type of
 * the chip list in LibNodeLibrary. Entries and connections sit in two separate lists that no
 * inline method keeps in step, so clearing one leaves the other list as it was.
 */
#pragma once

#include <list>

#include "zfw/graph/plane/LibPort.h"

namespace Zfw::Graph::PlaneCtrl {

// One kind of block of the node library.
struct ZFW_GRAPHCTRL_API LibChipInfo {
    void fromXmlNode(ZXml::NodePtr node);

    string name;
    long openedSizeX = 0, openedSizeY = 0;
    long closedSizeX = 0, closedSizeY = 0;
    bool determinedPorts = false;
    std::list<LibPortInfo> ports;
};

// The items of one block diagram in the order they were added.
class ZFW_GRAPHCTRL_API DataModel {
public:
    using EntryList = std::list<PlaneEntryRef>;
    using ConnectionList = std::list<PlaneConnectionRef>;

    DataModel() = default;
    DataModel(const DataModel&) = default;
    DataModel& operator=(const DataModel&) = default;
    virtual ~DataModel();

    // Besides the result, at receives the item's place in m_entries. A std::list iterator survives
    // insertions and the erasing of other items, but not the erasing of its own item or
    // removeAllEntries.
    virtual PlaneEntryRef findEntry(const EntryRef& entry, EntryList::iterator& at);
    virtual PlaneEntryRef findEntry(const EntryRef& entry);
    virtual PlaneEntryRef findEntryByNumber(unsigned long number);
    virtual PlaneConnectionRef findConnection(const ConnectionRef& connection, ConnectionList::iterator& at);
    virtual PlaneConnectionRef findConnection(const ConnectionRef& connection);
    // The list handed out holds EntryRef while m_entries holds PlaneEntryRef, so it is a separate
    // list: adding to it or erasing from it does not change the model.
    virtual void getListOfTopEntries(std::list<EntryRef>*& entries);
    virtual void getListOfDocsConnections(std::list<ConnectionRef>*& connections);
    virtual void getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections);
    virtual bool isPointOnConnection(CPoint point);

    PlaneEntryRef findClosestEntryToPoint(CPoint point, unsigned long radius, unsigned long& distance);
    void getListOfEntryConnections(const PlaneEntryRef& entry, ConnectionList& list);
    PlaneEntryRef addNewEntry(IDocForEntry* document, CPoint place, long type);
    PlaneConnectionRef addNewConnection(IDocForConnection* document, CPoint first, CPoint second);
    // Appends without a search, so an entry pushed twice is listed twice.
    void push_backEntry(PlaneEntryRef entry) { m_entries.push_back(entry); }
    void push_backConnection(PlaneConnectionRef connection) { m_connections.push_back(connection); }
    void removeEntry(const EntryRef& entry);
    void removeConnection(const ConnectionRef& connection);
    void removeAllEntries() { m_entries.clear(); }
    void removeAllConnections() { m_connections.clear(); }
    EntryList::iterator beginEntries() { return m_entries.begin(); }
    EntryList::iterator endEntries() { return m_entries.end(); }
    ConnectionList::iterator beginConnections() { return m_connections.begin(); }
    ConnectionList::iterator endConnections() { return m_connections.end(); }
    unsigned long sizeEntries() const { return static_cast<unsigned long>(m_entries.size()); }
    unsigned long sizeConnections() const { return static_cast<unsigned long>(m_connections.size()); }

private:
    EntryList m_entries;
    ConnectionList m_connections;
};

} // namespace Zfw::Graph::PlaneCtrl
