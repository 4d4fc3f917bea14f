// The model: the entry tree and its index, removal of subtrees, and the selection with its
// pending changes.
#include <gtest/gtest.h>

#include "Printers.h"
#include "FakeItems.h"
#include "zfw/graph/MainModel.h"

using namespace Zfw::Graph;
using fake::Node;

namespace {

// Checks the entry tree, the index by client, and the selection with its pending changes directly
// on a model, with no window. The fixture's add wraps a client in an entry, refreshes the entry
// from that client and only then inserts it, so tests start from entries already in the tree and
// read back what the model answers. Entries are given a shared recording sink, and the removal
// test counts what it heard. The lifetime test makes its own sink and model, because its model has
// to end before the entries do.
class ModelTest : public ::testing::Test {
protected:
    Entry::Ptr add(ztk::auto_ptr<IEntry> client, Entry::Ptr parent = {}, Entry::Ptr before = {})
    {
        Entry::Ptr entry(new Entry(parent, &sink, client, &model));
        entry->refreshFromClient();
        model.insertEntry(entry, parent, before);
        return entry;
    }
    Entry::Ptr add(Entry::Ptr parent = {}, Entry::Ptr before = {})
    {
        return add(ztk::auto_ptr<IEntry>(new Node(0, 0, 20, 20)), parent, before);
    }
    // The empty parent makes a top entry; it is spelled Entry::Ptr() because a bare {} would fit
    // the first argument of both add overloads.
    Entry::Ptr addBefore(Entry::Ptr before) { return add(Entry::Ptr(), before); }

    // Declared before the model and so destroyed after it: entries released with the model still
    // have a live sink.
    fake::Sink sink;
    RealGraphCtrlModel model;
};

TEST_F(ModelTest, TreeIndexAndPositions)
{
    Entry::Ptr a = add(), c = add();
    Entry::Ptr b = addBefore(c);
    EXPECT_EQ(0, model.indexOfTopEntry(a.get()));
    EXPECT_EQ(1, model.indexOfTopEntry(b.get()));
    EXPECT_EQ(2, model.indexOfTopEntry(c.get()));
    EXPECT_EQ(a, model.getFirstTopEntry());
    Entry::Ptr child = add(b), first = add(b, child);
    std::list<long> path;
    // b is the second top entry and child stands behind first, so the path from the top down is 1,
    // 1. The next call passes the same list and gets {0}, so a path replaces what the list held.
    child->getIndexPath(path);
    EXPECT_EQ((std::list<long>{1, 1}), path);
    a->getIndexPath(path);
    EXPECT_EQ((std::list<long>{0}), path);
    EXPECT_EQ(first.get(), b->children().front().get());
    EXPECT_EQ(b.get(), child->getParent());
    EXPECT_EQ(5u, model.entryCount());
    EXPECT_EQ(child, model.findEntry(child->getClient()));

    // A client already indexed keeps its old entry in the index; the new one is still placed.
    Entry::Ptr twin = add(a->getClient(), Entry::Ptr(), Entry::Ptr());
    EXPECT_EQ(a, model.findEntry(a->getClient()));
    EXPECT_EQ(3, model.indexOfTopEntry(twin.get()));
    // The count follows the index, not the tree: the twin is the fourth top entry, yet the model
    // still counts 5.
    EXPECT_EQ(5u, model.entryCount());
}

TEST_F(ModelTest, RemovingAnEntryRemovesItsSubtree)
{
    Entry::Ptr top = add(), other = add();
    Entry::Ptr child = add(top), grandchild = add(child);
    // Drops whatever the insertions recorded, so the counts below belong to the removal alone.
    sink.changes.clear();
    model.removeEntry(top);
    EXPECT_EQ(1u, model.entryCount());
    EXPECT_FALSE(model.findEntry(grandchild->getClient()));
    EXPECT_EQ(other, model.getFirstTopEntry());
    EXPECT_EQ(3u, sink.count(EntryRemoved)); // once per removed entry
    EXPECT_EQ(3u, sink.changes.size());
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_EQ(-1, model.indexOfTopEntry(top.get()));
    model.removeEntry(top); // no longer held: ignored

    // A child alone leaves its parent's list and the index.
    Entry::Ptr kid = add(other);
    model.removeEntry(kid);
    EXPECT_TRUE(other->children().empty());
    EXPECT_EQ(1u, model.entryCount());
}

TEST_F(ModelTest, SelectThenUnselectLeavesNoPendingChange)
{
    Entry::Ptr a = add(), b = add();
    EXPECT_FALSE(model.clearSelection()); // nothing selected: nothing recorded
    EXPECT_FALSE(model.hasPendingChanges());

    EXPECT_TRUE(model.selectEntry(a));
    EXPECT_FALSE(model.selectEntry(a));
    EXPECT_TRUE(a->hasFlag(FlagSelected));
    EXPECT_TRUE(a->hasFlag(FlagSelectionPending));
    // Undoing a selection not yet reported erases its record instead of storing a second change.
    EXPECT_TRUE(model.unselectEntry(a));
    EXPECT_FALSE(model.unselectEntry(a));
    EXPECT_FALSE(model.hasPendingChanges());
    EXPECT_FALSE(a->hasFlag(FlagSelectionPending));

    model.selectEntry(a);
    model.selectEntry(b);
    // Plays the part of a report: the selection stays, and later changes are measured against it.
    // Clearing then records false for both entries, and selecting b again removes its record,
    // leaving 1.
    model.clearPendingChanges();
    EXPECT_FALSE(a->hasFlag(FlagSelectionPending));
    EXPECT_EQ(2u, model.getSelectedEntryCount());
    EXPECT_TRUE(model.clearSelection());
    ASSERT_EQ(2u, model.pendingChanges().size());
    EXPECT_FALSE(model.pendingChanges().at(a));
    model.selectEntry(b); // back as it was at the last report
    EXPECT_EQ(1u, model.pendingChanges().size());
    std::list<Entry::Ptr> selected;
    model.getSelectedEntries(selected);
    EXPECT_EQ((std::list<Entry::Ptr>{b}), selected);
    model.dropPending(a.get());
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST_F(ModelTest, ConnectionsAreIndexedAndSelectedWithoutPendingChanges)
{
    ztk::auto_ptr<IConnection> client(new fake::Line({CPoint(0, 0), CPoint(10, 0)}));
    Connection::Ptr first(new Connection(client)), second(new Connection(client));
    model.setConnection(first);
    model.setConnection(second); // replaces the earlier wrapper
    EXPECT_EQ(second, model.findConnection(client));
    EXPECT_TRUE(model.selectConnection(second));
    EXPECT_FALSE(model.selectConnection(second));
    EXPECT_FALSE(model.hasPendingChanges());
    EXPECT_EQ(1u, model.getSelectedConnectionCount());
    // Both wrappers share one client, so removal has to compare the wrapper itself; by client
    // alone it would drop second.
    model.removeConnection(first); // not the indexed one: nothing
    EXPECT_EQ(second, model.findConnection(client));
    model.dropConnection(second);
    EXPECT_FALSE(model.findConnection(client));
    EXPECT_FALSE(second->isSelected());
    EXPECT_EQ(0u, model.getSelectedConnectionCount());
}

// Entries that leave the tree leave the selection too: no handles of removed entries, no removed
// client in the selection.
TEST_F(ModelTest, RemovedEntriesLeaveTheSelection)
{
    Entry::Ptr top = add(), child = add(top), other = add();
    model.selectEntry(child);
    model.selectEntry(other);
    model.removeEntry(top);
    EXPECT_EQ(1u, model.getSelectedEntryCount());
    EXPECT_FALSE(child->isSelected());
    EXPECT_FALSE(model.unselectEntry(child));
    // Two selections were pending; removing top took child's record along and left the one for
    // other.
    EXPECT_EQ(1u, model.pendingChanges().size());
    model.clearEntries();
    EXPECT_EQ(0u, model.getSelectedEntryCount());
    EXPECT_FALSE(model.hasPendingChanges());
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(0u, model.entryCount());
}

TEST(ModelLifetimeTest, EntriesMayOutliveTheirModel)
{
    fake::Sink sink;
    Entry::Ptr survivor, child;
    {
        RealGraphCtrlModel model;
        survivor = Entry::Ptr(new Entry({}, &sink, ztk::auto_ptr<IEntry>(new Node(0, 0, 20, 20)), &model));
        model.insertEntry(survivor, {}, {});
        child = Entry::Ptr(new Entry(survivor, &sink, ztk::auto_ptr<IEntry>(new Node(0, 0, 5, 5)), &model));
        model.insertEntry(child, survivor, {});
        model.selectEntry(survivor);
    }
    // child outlives its parent here, so its parent pointer has to be cleared; left alone it would
    // point at a destroyed entry.
    survivor.reset(); // the model is gone: the entry's end tells nobody
    EXPECT_EQ(nullptr, child->getParent());
}

} // namespace
