/*
 * Keeps a graph's entries and connections, and in RealGraphCtrlModel also the selection. Entries
 * are indexed by client object, while the top-level ones also sit in an ordered list; nested
 * entries are handed to their parent. Removing an entry reports it before it leaves the list.
 * Selection changes update a flag on the item and a set in the model together, and for entries
 * also a map of pending changes that lasts until clearPendingChanges.
 */
#include "zfw/graph/MainModel.h"

#include <algorithm>
#include <vector>

namespace Zfw::Graph {

MainModel::~MainModel()
{
    // The containers are emptied first; what is left in m_attached after that is the entries that
    // somebody else still holds.
    releaseAll();
    // Entries still held elsewhere no longer name this model.
    for (Entry* entry : m_attached)
        entry->m_model = nullptr;
    m_attached.clear();
}

void MainModel::onEntryCreated(Entry*) {}

void MainModel::onEntryDestroyed(Entry*) {}

void MainModel::onEntryRemoved(Entry*) {}

void MainModel::releaseAll()
{
    // Each container is swapped into a local before it is cleared, so code that runs while
    // references are dropped finds the member already empty instead of half destroyed.
    ConnectionIndex connections;
    connections.swap(m_connections);
    connections.clear();
    EntryIndex entries;
    entries.swap(m_entries);
    entries.clear();
    TopList top;
    top.swap(m_top);
    // m_position is an iterator into the list about to be cleared, so the flag that vouches for it
    // has to go first.
    for (const EntryPtr& entry : top)
        entry->m_positioned = false;
    top.clear();
}

void MainModel::insertEntry(EntryPtr entry, EntryPtr parent, EntryPtr before)
{
    if (!entry)
        return;
    // emplace leaves an existing record alone, so if the client is already indexed, findEntry goes
    // on returning the earlier entry.
    m_entries.emplace(entry->getClient(), entry);
    if (parent) {
        parent->insertChild(entry, before);
        return;
    }
    // Only a top-level entry of this model that has a list position can serve as the insertion
    // point; with any other value of before, null included, the entry goes to the end.
    bool sibling = before && before->m_model == this && !before->m_parent && before->m_positioned;
    entry->m_position = m_top.insert(sibling ? before->m_position : m_top.end(), entry);
    entry->m_positioned = true;
    entry->m_parent = nullptr;
}

// A nested entry is left to its parent. A top-level one first loses its children, is then
// notified, and disappears from the index and the list last. An entry of another model, or one
// without a position, is ignored.
void MainModel::removeEntry(EntryPtr entry)
{
    if (!entry)
        return;
    if (Entry* parent = entry->m_parent) {
        parent->removeChild(entry);
        return;
    }
    if (entry->m_model != this || !entry->m_positioned)
        return;
    entry->removeAllChildren();
    entry->notifyRemoved();
    forgetClientOf(entry.get());
    entryLeft(entry.get());
    // Erasing ends the life of the m_position iterator, so m_positioned is cleared right after; a
    // second removeEntry then stops at the check above.
    m_top.erase(entry->m_position);
    entry->m_positioned = false;
}

void MainModel::forgetEntry(EntryPtr entry)
{
    if (entry)
        forgetClientOf(entry.get());
}

void MainModel::forgetClientOf(const Entry* entry)
{
    auto at = m_entries.find(entry->getClient());
    // The index may hold a different entry for the same client, because insertEntry does not
    // replace. Comparing addresses keeps that other record in place.
    if (at != m_entries.end() && at->second.get() == entry)
        m_entries.erase(at);
}

MainModel::EntryPtr MainModel::findEntry(const ztk::auto_ptr<IEntry>& client) const
{
    auto at = m_entries.find(client);
    return at == m_entries.end() ? EntryPtr() : at->second;
}

MainModel::ConnectionPtr MainModel::findConnection(const ztk::auto_ptr<IConnection>& client) const
{
    auto at = m_connections.find(client);
    return at == m_connections.end() ? ConnectionPtr() : at->second;
}

void MainModel::setConnection(ConnectionPtr connection)
{
    if (connection)
        m_connections[connection->getClient()] = connection;
}

void MainModel::removeConnection(ConnectionPtr connection)
{
    if (!connection)
        return;
    auto at = m_connections.find(connection->getClient());
    // A connection that has since been replaced under its client must not take the newer one out
    // of the index.
    if (at != m_connections.end() && at->second == connection)
        m_connections.erase(at);
}

void MainModel::leaveSubtree(Entry* entry)
{
    entryLeft(entry);
    for (const EntryPtr& child : entry->children())
        leaveSubtree(child.get());
}

void MainModel::clearEntries()
{
    // The tree is walked first and the index second, to reach indexed entries that hang under no
    // top entry. An entry found in both gets entryLeft twice, so that call has to bear repeats.
    for (const EntryPtr& top : m_top)
        leaveSubtree(top.get());
    for (const auto& [client, entry] : m_entries)
        entryLeft(entry.get());
    EntryIndex entries;
    entries.swap(m_entries);
    TopList top;
    top.swap(m_top);
    for (const EntryPtr& entry : top)
        entry->m_positioned = false;
}

void MainModel::clearConnections()
{
    ConnectionIndex connections;
    connections.swap(m_connections);
}

long MainModel::indexOfTopEntry(const Entry* entry) const
{
    auto at = std::find_if(m_top.begin(), m_top.end(), [&](const EntryPtr& e) { return e.get() == entry; });
    return at == m_top.end() ? -1 : static_cast<long>(std::distance(m_top.begin(), at));
}

// ---- the selection

RealGraphCtrlModel::~RealGraphCtrlModel()
{
    // The pending flags are cleared while the map still holds its entries; afterwards the
    // selection's references are dropped through locals, as in releaseAll.
    clearPendingChanges();
    std::set<ConnectionPtr> connections;
    connections.swap(m_selectedConnections);
    connections.clear();
    std::map<EntryPtr, bool> pending;
    pending.swap(m_pending);
    pending.clear();
    std::set<EntryPtr> entries;
    entries.swap(m_selectedEntries);
    entries.clear();
}

void RealGraphCtrlModel::onEntryDestroyed(Entry* entry)
{
    // Called with the last reference gone: the entry is matched by address only.
    auto selected = std::find_if(m_selectedEntries.begin(), m_selectedEntries.end(),
                                 [&](const EntryPtr& e) { return e.get() == entry; });
    if (selected != m_selectedEntries.end())
        m_selectedEntries.erase(selected);
    dropPending(entry);
}

void RealGraphCtrlModel::onEntryRemoved(Entry* entry) { forgetSelectionOf(entry); }

// An entry that left the tree is no longer selected, and its pending change is dropped: the
// client removed it itself.
void RealGraphCtrlModel::forgetSelectionOf(Entry* entry)
{
    auto selected = std::find_if(m_selectedEntries.begin(), m_selectedEntries.end(),
                                 [&](const EntryPtr& e) { return e.get() == entry; });
    if (selected != m_selectedEntries.end()) {
        // Flag and set change together, since isSelected and the set are used side by side by the
        // select and unselect methods.
        entry->clearFlag(FlagSelected);
        m_selectedEntries.erase(selected);
    }
    dropPending(entry);
}

// Keeps the net change since the last clearPendingChanges. Selecting an unselected entry stores
// true; unselecting it again finds true against false and erases the record, so the round trip
// leaves nothing pending. Repeating the same value changes nothing.
void RealGraphCtrlModel::recordPending(EntryPtr entry, bool selected)
{
    auto at = m_pending.find(entry);
    if (at != m_pending.end()) {
        if (at->second != selected) {
            entry->clearFlag(FlagSelectionPending);
            m_pending.erase(at);
        }
        return;
    }
    m_pending.emplace(entry, selected);
    entry->setFlag(FlagSelectionPending);
}

// Returns true only if the state changed; null and an already selected entry give false and leave
// no pending record.
bool RealGraphCtrlModel::selectEntry(EntryPtr entry)
{
    if (!entry || entry->isSelected())
        return false;
    entry->setFlag(FlagSelected);
    m_selectedEntries.insert(entry);
    recordPending(entry, true);
    return true;
}

bool RealGraphCtrlModel::unselectEntry(EntryPtr entry)
{
    if (!entry || !entry->isSelected())
        return false;
    entry->clearFlag(FlagSelected);
    m_selectedEntries.erase(entry);
    recordPending(entry, false);
    return true;
}

// Connections keep only the flag and the set; no pending change is recorded for them.
bool RealGraphCtrlModel::selectConnection(ConnectionPtr connection)
{
    if (!connection || connection->isSelected())
        return false;
    connection->setFlag(FlagSelected);
    m_selectedConnections.insert(connection);
    return true;
}

bool RealGraphCtrlModel::unselectConnection(ConnectionPtr connection)
{
    if (!connection || !connection->isSelected())
        return false;
    connection->clearFlag(FlagSelected);
    m_selectedConnections.erase(connection);
    return true;
}

void RealGraphCtrlModel::dropConnection(ConnectionPtr connection)
{
    // Unselecting comes first so that the selection does not go on holding a connection the index
    // has dropped.
    unselectConnection(connection);
    removeConnection(connection);
}

bool RealGraphCtrlModel::clearSelection()
{
    if (m_selectedEntries.empty() && m_selectedConnections.empty())
        return false;
    // unselectEntry shrinks the set on each pass, which holds as long as each entry in it reports
    // isSelected(). Clearing the flag without erasing from the set would make this loop endless.
    while (!m_selectedEntries.empty())
        unselectEntry(*m_selectedEntries.begin());
    // A copy is walked because unselectConnection erases from the member set, which would
    // invalidate the loop's iterator.
    std::set<ConnectionPtr> connections(m_selectedConnections);
    for (const ConnectionPtr& connection : connections)
        unselectConnection(connection);
    return true;
}

void RealGraphCtrlModel::getSelectedEntries(std::list<EntryPtr>& list) const
{
    list.assign(m_selectedEntries.begin(), m_selectedEntries.end());
}

void RealGraphCtrlModel::getSelectedConnections(std::list<ConnectionPtr>& list) const
{
    list.assign(m_selectedConnections.begin(), m_selectedConnections.end());
}

void RealGraphCtrlModel::clearPendingChanges()
{
    for (const auto& [entry, selected] : m_pending)
        entry->clearFlag(FlagSelectionPending);
    m_pending.clear();
}

void RealGraphCtrlModel::dropPending(Entry* entry)
{
    // The flag mirrors membership in m_pending, so entries without a pending change skip the
    // linear search.
    if (!entry->hasFlag(FlagSelectionPending))
        return;
    entry->clearFlag(FlagSelectionPending);
    auto at = std::find_if(m_pending.begin(), m_pending.end(), [&](const auto& item) { return item.first.get() == entry; });
    if (at != m_pending.end())
        m_pending.erase(at);
}

} // namespace Zfw::Graph
