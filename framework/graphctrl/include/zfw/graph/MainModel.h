#pragma once

#include <list>
#include <map>
#include <set>

#include "zfw/graph/Connection.h"
#include "zfw/graph/Entry.h"

namespace Zfw::Graph {

// The control-side picture of what the controller handed over: the entry tree (top entries in
// paint order, later ones on top) and the indexes from client items to their wrappers. The
// window fills it; the model never talks to the controller.
class ZFW_GRAPHCTRL_API MainModel {
public:
    using EntryPtr = Entry::Ptr;
    using ConnectionPtr = Connection::Ptr;
    using TopList = Entry::List;
    using EntryIndex = std::map<ztk::auto_ptr<IEntry>, EntryPtr>;
    using ConnectionIndex = std::map<ztk::auto_ptr<IConnection>, ConnectionPtr>;

    MainModel() = default;
    MainModel(const MainModel&) = delete;
    MainModel& operator=(const MainModel&) = delete;
    virtual ~MainModel();
    virtual void onEntryCreated(Entry* entry);
    virtual void onEntryDestroyed(Entry* entry);

    // Indexes the entry (a client already indexed keeps its entry) and places it under the
    // parent, or at the top, before `before` (at the end when null or not a sibling).
    void insertEntry(EntryPtr entry, EntryPtr parent, EntryPtr before);
    // Removes the entry with its subtree from the tree and the index.
    void removeEntry(EntryPtr entry);
    void forgetEntry(EntryPtr entry);
    EntryPtr findEntry(const ztk::auto_ptr<IEntry>& client) const;
    ConnectionPtr findConnection(const ztk::auto_ptr<IConnection>& client) const;
    void setConnection(ConnectionPtr connection);
    void removeConnection(ConnectionPtr connection);
    void clearEntries();
    void clearConnections();

    EntryPtr getFirstTopEntry() const { return m_top.empty() ? EntryPtr() : m_top.front(); }
    bool isEmpty() const { return m_top.empty(); }
    // The entry's index in the top list, or -1.
    long indexOfTopEntry(const Entry* entry) const;
    TopList::const_iterator begin() const { return m_top.begin(); }
    TopList::const_iterator end() const { return m_top.end(); }
    const TopList& topEntries() const { return m_top; }
    ConnectionIndex::const_iterator connectionsBegin() const { return m_connections.begin(); }
    ConnectionIndex::const_iterator connectionsEnd() const { return m_connections.end(); }
    const ConnectionIndex& connections() const { return m_connections; }
    unsigned long entryCount() const { return static_cast<unsigned long>(m_entries.size()); }

protected:
    // An entry left the tree (with its subtree, one call each); it may live on elsewhere.
    virtual void onEntryRemoved(Entry* entry);
    // Empties the indexes and the tree in their order of release; the hooks are not called.
    void releaseAll();

private:
    friend class Entry;

    void attach(Entry* entry) { m_attached.insert(entry); }
    void detach(Entry* entry) { m_attached.erase(entry); }
    void entryLeft(Entry* entry) { onEntryRemoved(entry); }
    void forgetClientOf(const Entry* entry);
    void leaveSubtree(Entry* entry);

    ConnectionIndex m_connections;
    EntryIndex m_entries;
    TopList m_top;
    std::set<Entry*> m_attached; // every live entry that names this model
};

// The model with the selection: selected entries and connections, and the entries whose
// selection changed since the controller was last told (true: became selected).
class ZFW_GRAPHCTRL_API RealGraphCtrlModel : public MainModel {
public:
    RealGraphCtrlModel() = default;
    ~RealGraphCtrlModel() override;
    void onEntryDestroyed(Entry* entry) override;

    bool selectEntry(EntryPtr entry);
    bool unselectEntry(EntryPtr entry);
    bool selectConnection(ConnectionPtr connection);
    bool unselectConnection(ConnectionPtr connection);
    void dropConnection(ConnectionPtr connection);
    bool clearSelection();
    void getSelectedEntries(std::list<EntryPtr>& list) const;
    void getSelectedConnections(std::list<ConnectionPtr>& list) const;
    unsigned long getSelectedEntryCount() const { return static_cast<unsigned long>(m_selectedEntries.size()); }
    unsigned long getSelectedConnectionCount() const
    {
        return static_cast<unsigned long>(m_selectedConnections.size());
    }

    bool hasPendingChanges() const { return !m_pending.empty(); }
    const std::map<EntryPtr, bool>& pendingChanges() const { return m_pending; }
    void clearPendingChanges();
    void dropPending(Entry* entry);

protected:
    void onEntryRemoved(Entry* entry) override;

private:
    void recordPending(EntryPtr entry, bool selected);
    void forgetSelectionOf(Entry* entry);

    std::set<EntryPtr> m_selectedEntries;
    std::map<EntryPtr, bool> m_pending;
    std::set<ConnectionPtr> m_selectedConnections;
};

} // namespace Zfw::Graph
