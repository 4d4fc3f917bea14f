// Loading rows lazily from the controller, opening, closing, removing, refreshing and sorting.
#include "zfw/ctrl/TreeCtrlImp.h"

#include <algorithm>
#include <set>
#include <vector>

namespace Zfw::Ctrl {

namespace {

// Callers keep the Object instead of the Entry pointer across removals, since the row may be gone
// afterwards and has to be looked up again.
Object objectOf(const Entry* entry) { return entry ? entry->getObject() : Object(); }

} // namespace

// Walks up the parent chain, so the root counts as part of its own subtree and a null probe gives
// null. Callers that mean strict descendants compare with the root themselves.
Entry* TreeCtrlImp::inSubtreeOf(Entry* probe, Entry* root) const
{
    for (Entry* walk = probe; walk; walk = walk->getParent())
        if (walk == root)
            return walk;
    return nullptr;
}

// Takes a column id, not a position, and checks the index it maps to. A tree without columns
// accepts only index 0.
bool TreeCtrlImp::isColumnPositionValid(int column)
{
    int position = getColumnIndex(column);
    int count = getColumnCount();
    return position >= 0 && (count == 0 ? position == 0 : position < count);
}

// Adds one row to the model, which then holds it; the returned pointer is only borrowed. A null
// object or one already in the tree gives null, so an object has at most one row. With placeSorted
// false in a sorted tree the row is placed without regard to the sort, and the caller must sort
// the siblings afterwards.
Entry* TreeCtrlImp::createRow(const Object& object, Entry* parent, Entry* before, bool placeSorted)
{
    if (!object || m_model.containsObject(object))
        return nullptr;
    // Read before the insertion, because afterwards the model is no longer empty. The first row
    // also becomes the first visible one.
    bool firstRow = m_model.isEmpty();
    MainModel::EntryPtr entry(new Entry(&m_model, parent, object, m_viewPort.get()));
    m_viewPort->setUpRowCells(entry.get());
    if (m_sorted && placeSorted) {
        auto position = static_cast<unsigned long>(std::max(getColumnIndex(m_sortColumn), 0));
        if (parent)
            m_model.addChildEntrySorted(parent, entry, m_controller, position,
                                        m_viewPort->columns().columnFlag(static_cast<int>(position)), m_sortDescending);
        else
            m_model.addTopEntrySorted(entry, m_controller, position,
                                      m_viewPort->columns().columnFlag(static_cast<int>(position)), m_sortDescending);
    } else if (parent)
        m_model.addChildEntry(parent, entry, before);
    else
        m_model.addTopEntry(entry, before);
    if (firstRow)
        m_viewPort->setFirstVisibleEntry(entry.get());
    m_viewPort->markRowAdded(entry.get(), false);
    return entry.get();
}

// A row counts as open when its children are loaded, so hasChildren doubles as the open test. The
// children are queried on each opening, since closeRow removes their rows.
bool TreeCtrlImp::openRow(Entry* entry, bool repaint)
{
    if (!entry || entry->hasChildren())
        return false;
    Object object = entry->getObject();
    entry->setChildCount(m_viewPort->queryEntryPart(object, EntryQueryChildCount).childCount);
    // A count of zero ends here, before the child list is queried and without telling the
    // controller that the row opened.
    if (entry->getChildCount() == 0)
        return false;
    std::list<Object> children = m_viewPort->queryEntryPart(object, EntryQueryChildren).children;
    // Sorted rows are placed in one sort of the new list, not one sibling walk per row.
    for (const Object& child : children)
        createRow(child, entry, nullptr, false);
    if (m_sorted)
        m_model.sortSiblings(entry);
    if (m_controller)
        m_controller->onOpenChanged(object, true);
    requestRepaint(repaint, 1);
    return true;
}

// An entry that is already open makes openRow return false, but the descent still goes on, so
// closed rows below it are opened too.
void TreeCtrlImp::openRecursively(Entry* entry)
{
    openRow(entry, false);
    // The pointers are copied so that the loop does not walk the live child list while the
    // recursion opens rows and calls the controller.
    std::vector<Entry*> children;
    for (auto& child : entry->children())
        children.push_back(child.get());
    for (Entry* child : children)
        if (m_viewPort->entryChildCount(child) > 0)
            openRecursively(child);
}

// Opens the rows on the path to an object, so that its own row gets created with its siblings. The
// path has to run from the top down: opening one step creates the row that the next findEntry
// looks for. Steps without a row are skipped, and steps already open are left as they are.
void TreeCtrlImp::loadPath(const Object& object, bool onlyWhenNotLoaded)
{
    if (onlyWhenNotLoaded && m_model.containsObject(object))
        return;
    std::list<Object> path = m_viewPort->queryEntryPart(object, EntryQueryOtherObjects).otherObjects;
    for (const Object& step : path)
        if (Entry* entry = m_model.findEntry(step))
            openRow(entry, false);
}

// Closing removes the rows below the entry instead of hiding them, so pointers into the subtree
// must be moved away first.
bool TreeCtrlImp::closeRow(Entry* entry, bool repaint)
{
    if (!entry || !entry->hasChildren())
        return false;
    // The focus and the first visible row move up to the closing entry if they lie below it;
    // otherwise they would point to removed rows.
    if (m_focus && m_focus != entry && inSubtreeOf(m_focus, entry))
        setFocusEntry(entry, true);
    Entry* first = m_viewPort->firstVisibleEntry();
    if (first && first != entry && inSubtreeOf(first, entry))
        m_viewPort->setFirstVisibleEntry(entry);
    while (Entry* child = entry->getLastChild())
        removeSubtree(child);
    if (m_controller)
        m_controller->onOpenChanged(entry->getObject(), false);
    requestRepaint(repaint, 1);
    return true;
}

// Works from the leaves up, so an entry has no children left when it is removed itself. The
// bookkeeping calls need the entry and come before removeEntry; the pointer must not be used after
// that.
void TreeCtrlImp::removeSubtree(Entry* entry)
{
    while (Entry* child = entry->getLastChild())
        removeSubtree(child);
    forgetRow(entry);
    m_viewPort->noteRowRemoved(entry);
    m_model.removeEntry(entry);
}

// Removes a row with its subtree and finds new places for the focus and the first visible row if
// they were inside it.
void TreeCtrlImp::removeRow(Entry* entry, Entry* replacement, bool usePrevious, bool repaint)
{
    // The neighbour is looked up while the entry is still in the tree, since its position is lost
    // after the removal.
    if (usePrevious)
        replacement = m_model.previousVisible(entry);
    bool moveFocus = m_focus && inSubtreeOf(m_focus, entry);
    Entry* first = m_viewPort->firstVisibleEntry();
    bool moveFirst = first && inSubtreeOf(first, entry);
    if (moveFocus)
        m_focus = nullptr;
    if (m_model.deselectEntry(entry, true))
        selectionChanged();
    removeSubtree(entry);
    // Runs after the removal and picks the row that moved into the gap. With rows A, B and C,
    // removing B leaves A as the replacement and gives C; removing C gives B, as nothing follows
    // it; removing A leaves no replacement and gives the first visible row, B.
    auto successor = [this, replacement]() -> Entry* {
        if (!replacement)
            return m_model.firstVisible();
        Entry* next = m_model.nextVisible(replacement);
        return next ? next : replacement;
    };
    if (moveFocus)
        setFocusEntry(successor(), true);
    if (moveFirst)
        m_viewPort->setFirstVisibleEntry(successor());
    requestRepaint(repaint, 1);
}

void TreeCtrlImp::insertEntry(Object object, Object parent, Object before, bool repaint)
{
    Entry* parentEntry = nullptr;
    if (parent) {
        parentEntry = m_model.findEntry(parent);
        if (!parentEntry) {
            loadPath(parent, false);
            parentEntry = m_model.findEntry(parent);
        }
    }
    // Looked up after the path is loaded, so that a sibling whose row was only just created is
    // found too.
    Entry* sibling = before ? m_model.findEntry(before) : nullptr;
    if (parentEntry && !parentEntry->hasChildren()) {
        // A closed parent: its plus box may change, its children load when it opens.
        parentEntry->invalidateChildCount();
        requestRepaint(repaint, 1);
        return;
    }
    // createRow gives null if the object already has a row, for instance because loading the path
    // has just created it; then there is nothing to repaint.
    if (createRow(object, parentEntry, sibling) && repaint) {
        m_viewPort->requestRepaint(1);
        SendMessage(WM_PAINT);
    }
}

void TreeCtrlImp::deleteEntry(Object object, bool repaint)
{
    if (Entry* entry = m_model.findEntry(object)) {
        removeRow(entry, nullptr, true, repaint);
        if (repaint)
            SendMessage(WM_PAINT);
        return;
    }
    if (m_viewPort->settings().treeLinesMode == 0 && repaint) {
        const std::list<Object>& path = m_viewPort->queryEntryPart(object, EntryQueryOtherObjects).otherObjects;
        if (!path.empty() && m_model.containsObject(path.back()))
            m_viewPort->requestRepaint(1);
    }
}

void TreeCtrlImp::deleteAllEntries(bool repaint)
{
    // The focus is cleared while its row still exists, and the selection before the rows go, so
    // listeners hear of at most one selection change here.
    setFocusEntry(nullptr, true);
    if (m_model.clearAll())
        selectionChanged();
    while (!m_model.topEntries().empty())
        removeSubtree(m_model.topEntries().back().get());
    m_viewPort->resetAfterClear();
    requestRepaint(repaint, 2);
}

void TreeCtrlImp::deleteSelectedEntries(bool)
{
    Object focus = objectOf(m_focus);
    Object first = objectOf(m_viewPort->firstVisibleEntry());
    // Each removal can take further selected rows with it and makes the visible list stale, so the
    // search starts again from the top after every one.
    while (m_model.selectedCount()) {
        Entry* selected = nullptr;
        for (Entry* entry : m_model.visibleEntries())
            if (m_model.isEntrySelected(entry)) {
                selected = entry;
                break;
            }
        // Ends the loop when the model still counts selected entries but none of them is among the
        // visible ones; without this it would never finish.
        if (!selected)
            break;
        removeRow(selected, nullptr, true, false);
    }
    // If the focused row survived, it gets the focus back; if not, the successor chosen by
    // removeRow keeps it. The same goes for the first visible row.
    if (Entry* entry = m_model.findEntry(focus))
        setFocusEntry(entry, true);
    if (Entry* entry = m_model.findEntry(first))
        m_viewPort->setFirstVisibleEntry(entry);
    m_viewPort->requestRepaint(1);
}

void TreeCtrlImp::openEntry(Object object, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry) {
        loadPath(object, false);
        entry = m_model.findEntry(object);
    }
    if (entry)
        openRow(entry, repaint);
}

// An object without a row gives a null entry, which closeRow ignores.
void TreeCtrlImp::closeEntry(Object object, bool repaint) { closeRow(m_model.findEntry(object), repaint); }

void TreeCtrlImp::openAll()
{
    std::vector<Entry*> top;
    for (auto& entry : m_model.topEntries())
        top.push_back(entry.get());
    for (Entry* entry : top)
        openRecursively(entry);
    m_viewPort->requestRepaint(2);
}

void TreeCtrlImp::closeAll()
{
    Object focus = objectOf(m_focus);
    Object first = objectOf(m_viewPort->firstVisibleEntry());
    std::vector<Entry*> top;
    for (auto& entry : m_model.topEntries())
        top.push_back(entry.get());
    for (Entry* entry : top)
        closeRow(entry, false);
    // Works only for a row that was itself at the top level. If the focus was deeper, its row is
    // gone and the focus stays on the top-level ancestor that closeRow chose.
    if (Entry* entry = m_model.findEntry(focus))
        setFocusEntry(entry, true);
    if (Entry* entry = m_model.findEntry(first))
        m_viewPort->setFirstVisibleEntry(entry);
    m_viewPort->requestRepaint(2);
}

void TreeCtrlImp::openSubtree(Object object)
{
    if (Entry* entry = m_model.findEntry(object)) {
        openRecursively(entry);
        m_viewPort->requestRepaint(2);
    }
}

void TreeCtrlImp::ensureVisible(Object object)
{
    loadPath(object, true);
    Entry* entry = m_model.findEntry(object);
    if (!entry)
        return;
    // Opening the path may have added rows, so the lines are counted again before scrolling to the
    // entry.
    m_viewPort->recountLines(false);
    m_viewPort->ensureEntryVisible(entry, false);
    m_viewPort->requestRepaint(1);
}

// An empty Object stands for the invisible root in the query. As in openRow, rows are added
// unsorted and sorted once at the end.
void TreeCtrlImp::loadTopLevel()
{
    std::list<Object> top = m_viewPort->queryEntryPart(Object(), EntryQueryChildren).children;
    for (const Object& object : top)
        createRow(object, nullptr, nullptr, false);
    if (m_sorted)
        m_model.sortSiblings(nullptr);
}

// Rebuilds everything from the controller. The order matters: columns come before the sort check,
// the sort check before the rows are loaded, and the line count before the first row is looked up
// by line.
void TreeCtrlImp::reload()
{
    deleteAllEntries(true);
    if (m_viewPort->settings().headerVisible)
        reloadColumns();
    // The sort column may have vanished with the reloaded columns; clearing the flag here keeps
    // loadTopLevel from sorting by it.
    if (m_sorted && !isColumnPositionValid(m_sortColumn))
        m_sorted = false;
    loadTopLevel();
    m_viewPort->recountLines(true);
    Entry* first = m_viewPort->entryAtLine(m_viewPort->firstVisibleLine());
    setFocusPair(first, firstVisibleColumn(), true);
    m_viewPort->setFirstVisibleEntry(first);
    // The lines are counted: the bars take their place now, and the pass that follows only
    // lays out and paints.
    m_viewPort->updateVerticalScrollBar(true);
    m_viewPort->updateHorizontalScrollBar();
    // Drops what deleteAllEntries and the steps since have requested, so that only the request
    // below remains.
    m_viewPort->repaintRequest().reset();
    m_viewPort->requestRepaint(0);
}

// Prefers the controller's combined answer for the whole row, in which case the update is reported
// as more than a change of cells. Otherwise refreshRow queries the row and fills in the update.
bool TreeCtrlImp::updateRowData(const Object& object, RowUpdate* update)
{
    MainEntryParameters params;
    std::list<MainSubitemParameters> cells;
    if (m_controller && ControllerAccess::queryTotalParameters(*m_controller, object, params, cells)) {
        if (update) {
            update->changed = true;
            update->cellsOnly = false;
        }
        return m_viewPort->applyTotalParameters(object, params, cells, false);
    }
    return m_viewPort->refreshRow(object, false, update);
}

// Merges the controller's current child list into the loaded rows instead of rebuilding them, so
// rows that stay keep their open subtrees. A null parent means the top level. A closed parent only
// has its own data updated, as its children are queried when it opens.
void TreeCtrlImp::refreshChildren(Entry* parent)
{
    Object parentObject = objectOf(parent);
    if (parent) {
        if (!updateRowData(parentObject))
            return;
        if (!parent->hasChildren())
            return;
    }
    std::list<Object> listed = m_viewPort->queryEntryPart(parentObject, EntryQueryChildren).children;
    std::set<ztk::ref_obj*> listedSet;
    for (const Object& object : listed)
        listedSet.insert(object.get());
    Entry::Children& loaded = parent ? parent->children() : const_cast<Entry::Children&>(m_model.topEntries());
    // Collected first and removed afterwards, because removeRow changes the list being walked. The
    // entries are siblings, so removing one does not take another with it.
    std::vector<Entry*> gone;
    for (auto& child : loaded)
        if (!listedSet.count(child->getObject().get()))
            gone.push_back(child.get());
    for (Entry* entry : gone)
        removeRow(entry, nullptr, true, false);
    // Kept rows in the controller's order: each moved to the front, last first; nothing moves
    // when they are in that order already.
    std::vector<Entry*> kept;
    for (const Object& object : listed)
        if (Entry* entry = m_model.findEntry(object); entry && entry->getParent() == parent)
            kept.push_back(entry);
    // The sizes are compared first, which also keeps std::equal from reading past the end of the
    // loaded list.
    bool inOrder = kept.size() == loaded.size() &&
                   std::equal(kept.begin(), kept.end(), loaded.begin(),
                              [](Entry* entry, const ztk::auto_ptr<Entry>& child) { return entry == child.get(); });
    // A sorted tree keeps its own order. Otherwise, with A, B, C loaded and C, A, B listed, moving
    // B, then A, then C to the front gives C, A, B.
    if (!m_sorted && !inOrder)
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            m_model.moveSiblings(*it, 1, nullptr);
    std::vector<Entry*> open;
    Entry* predecessor = nullptr;
    for (const Object& object : listed) {
        Entry* entry = m_model.findEntry(object);
        if (entry && entry->getParent() != parent)
            continue;
        if (!entry) {
            // A new row goes right behind the last listed row, or to the front if there is none
            // yet. With A and C loaded and A, B, C listed, B is placed before C, the sibling
            // following A.
            Entry* before = predecessor ? m_viewPort->followingSibling(predecessor)
                                        : (loaded.empty() ? nullptr : loaded.front().get());
            entry = createRow(object, parent, before);
        } else if (entry->hasChildren())
            open.push_back(entry);
        if (entry)
            predecessor = entry;
    }
    // Open rows are refreshed only once this level is complete. The recursion updates their own
    // data as well, so the loop below handles just the closed ones.
    for (Entry* entry : open)
        refreshChildren(entry);
    for (auto& child : loaded)
        if (!child->hasChildren())
            updateRowData(child->getObject());
}

void TreeCtrlImp::refresh()
{
    Object focus = objectOf(m_focus);
    Object first = objectOf(m_viewPort->firstVisibleEntry());
    refreshChildren(nullptr);
    if (Entry* entry = m_model.findEntry(focus))
        setFocusEntry(entry, true);
    if (Entry* entry = m_model.findEntry(first))
        m_viewPort->setFirstVisibleEntry(entry);
    m_viewPort->requestRepaint(2);
}

// Only stores the settings; the rows keep their order until sort is called. An invalid column
// leaves all settings untouched, while switching sorting off accepts any column.
void TreeCtrlImp::setSortColumn(bool enable, bool descending, int column)
{
    if (enable && !isColumnPositionValid(column))
        return;
    m_sortEnabled = enable;
    m_sortDescending = descending;
    m_sortColumn = column;
}

// Translates the column id into a position: with ids 10, 20, 30 and sort column 30 the position is
// 2, and an id not in the list gives -1. Without columns the position is 0 but the result is
// false. The outputs are set in either case.
bool TreeCtrlImp::sortState(int& columnPosition, bool& descending) const
{
    descending = m_sortDescending;
    auto found = std::find(m_columnIds.begin(), m_columnIds.end(), m_sortColumn);
    columnPosition = m_columnIds.empty() ? 0 : found == m_columnIds.end() ? -1 : static_cast<int>(found - m_columnIds.begin());
    return m_sorted && m_hasColumns && columnPosition >= 0;
}

// Gives the column id, not its position, and fills both outputs even when the tree is not sorted.
bool TreeCtrlImp::getSortColumn(bool& descending, int& column)
{
    descending = m_sortDescending;
    column = m_sortColumn;
    return m_sorted;
}

void TreeCtrlImp::sort()
{
    if (!m_sortEnabled) {
        // The flag must be cleared before the refresh, because refreshChildren restores the
        // controller's order only in an unsorted tree.
        m_sorted = false;
        refresh();
        return;
    }
    m_sorted = true;
    auto position = static_cast<unsigned long>(std::max(getColumnIndex(m_sortColumn), 0));
    m_model.setSortAndResort(m_controller, position, m_sortDescending,
                             m_viewPort->columns().columnFlag(static_cast<int>(position)));
    m_viewPort->requestRepaint(2);
}

} // namespace Zfw::Ctrl
