/*
 * Keeps a tree of entries in three linked forms: sibling lists that hold the entries, m_visible
 * with the visible ones in a flat top-to-bottom order, and m_objects, which finds an entry by its
 * object. Insertions go through insertAmong() and removals through unlinkSubtree(), which update
 * the flat list and the map; sorting reorders sibling lists and then rebuilds the flat list.
 * Entries know their positions in m_visible, so stepping to a neighbour needs no search. A null
 * parent stands for the top level.
 */
#include "zfw/ctrl/MainModel.h"

#include <algorithm>
#include <iterator>

#include "zfw/ctrl/TreeCtrlController.h"

namespace Zfw::Ctrl {

namespace {

Entry::Children::iterator find(Entry::Children& list, const Entry* entry)
{
    if (!entry)
        return list.end(); // no walk for "at the end"
    return std::find_if(list.begin(), list.end(), [entry](const auto& item) { return item.get() == entry; });
}

} // namespace

MainModel::~MainModel() { removeAll(); }

void MainModel::onEntryCreated(Entry*) {}

void MainModel::onEntryDestroyed(Entry*) {}

void MainModel::removeAll()
{
    // The list and the map hold plain pointers, so they are emptied before the entries go. Moving
    // m_top out first leaves the model empty while they are released.
    m_visible.clear();
    m_objects.clear();
    Entry::Children top = std::move(m_top);
    m_top.clear();
    top.clear();
}

void MainModel::placeVisible(Entry* entry, Entry::VisibleList::iterator at)
{
    // The entry's loaded descendants follow it.
    Entry::VisibleList subtree;
    entry->appendSubtreeToList(subtree);
    // Splicing moves the list nodes themselves, so iterators into subtree stay valid in m_visible.
    m_visible.splice(at, subtree);
}

void MainModel::insertAmong(Entry* parent, const EntryPtr& entry, Entry::Children::iterator at)
{
    Entry::Children& siblings = siblingsOf(parent);
    Entry* before = at == siblings.end() ? nullptr : at->get();
    siblings.insert(at, entry);
    entry->m_parent = parent;
    m_objects[entry->getObject().get()] = entry.get();
    Entry::VisibleList::iterator visibleAt = m_visible.end();
    if (before && before->isVisible())
        visibleAt = before->getVisiblePosition();
    else if (parent && parent->isVisible()) {
        // The new entry is already the last sibling, so the one before it is two steps from the
        // end. If that is A with a child A1, the new entry goes after A1; with no other sibling it
        // goes right after the parent.
        Entry* last = siblings.size() > 1 ? std::prev(siblings.end(), 2)->get()->getDeepestLast() : parent;
        visibleAt = std::next(last->getVisiblePosition());
    }
    placeVisible(entry.get(), visibleAt);
}

void MainModel::addTopEntry(const EntryPtr& entry, Entry* before) { insertAmong(nullptr, entry, find(m_top, before)); }

void MainModel::addChildEntry(Entry* parent, const EntryPtr& entry, Entry* before)
{
    insertAmong(parent, entry, find(parent->m_children, before));
}

void MainModel::setSort(TreeCtrlController* controller, unsigned long column, bool external, bool descending)
{
    m_controller = controller;
    m_sortColumn = column;
    m_externalSort = external;
    m_descending = descending;
}

void MainModel::addTopEntrySorted(const EntryPtr& entry, TreeCtrlController* controller, unsigned long column,
                                  bool external, bool descending)
{
    addChildEntrySorted(nullptr, entry, controller, column, external, descending);
}

void MainModel::addChildEntrySorted(Entry* parent, const EntryPtr& entry, TreeCtrlController* controller,
                                    unsigned long column, bool external, bool descending)
{
    // lessThan() reads these settings, so they have to be stored before the search.
    setSort(controller, column, external, descending);
    Entry::Children& siblings = siblingsOf(parent);
    // Finds the first sibling not less than the new entry, which needs siblings already sorted by
    // the same rule. With "a" and "c", a new "b" goes before "c", and a new "a" before the old
    // one.
    auto at = std::find_if(siblings.begin(), siblings.end(),
                           [&](const EntryPtr& sibling) { return !lessThan(*sibling, *entry); });
    insertAmong(parent, entry, at);
}

void MainModel::moveSiblings(Entry* first, unsigned long count, Entry* before)
{
    if (!first || count == 0)
        return;
    Entry::Children& siblings = siblingsOf(first->getParent());
    auto from = find(siblings, first);
    if (from == siblings.end())
        return;
    auto to = from;
    // A count beyond the last sibling is cut to the end of the list.
    for (unsigned long i = 0; i < count && to != siblings.end(); ++i)
        ++to;
    // Null means the front here, while for the add methods it means the end.
    auto target = before ? find(siblings, before) : siblings.begin();
    if (target == siblings.end() && before)
        return;
    // Moving a run to just before one of its own members leaves the order as it is.
    for (auto it = from; it != to; ++it)
        if (it == target)
            return;
    // The flat run reaches to the deepest last descendant, so that whole subtrees move along. From
    // A, B, C, D, moving two from C to before A gives C, D, A, B.
    Entry* last = std::prev(to)->get()->getDeepestLast();
    auto visibleFrom = first->getVisiblePosition();
    auto visibleTo = std::next(last->getVisiblePosition());
    Entry* anchor = target == siblings.end() ? nullptr : target->get();
    siblings.splice(target, siblings, from, to);
    auto visibleAt = anchor ? anchor->getVisiblePosition()
                            : (first->getParent() ? std::next(first->getParent()->getVisiblePosition())
                                                  : m_visible.begin());
    m_visible.splice(visibleAt, m_visible, visibleFrom, visibleTo);
}

void MainModel::unlinkSubtree(Entry* entry)
{
    // Children go first; the child lists stay as they are, and only the flat list and the map lose
    // the subtree.
    for (auto& child : entry->m_children)
        unlinkSubtree(child.get());
    if (entry->isVisible()) {
        m_visible.erase(entry->getVisiblePosition());
        entry->clearVisiblePosition();
    }
    m_objects.erase(entry->getObject().get());
}

void MainModel::removeEntry(Entry* entry)
{
    if (!entry)
        return;
    // Holds a reference to the entry, as the sibling list's own goes with the erase below.
    EntryPtr keep(entry);
    unlinkSubtree(entry);
    Entry::Children& siblings = siblingsOf(entry->getParent());
    auto at = find(siblings, entry);
    if (at != siblings.end())
        siblings.erase(at);
}

Entry* MainModel::findEntry(const Object& object) const
{
    auto found = m_objects.find(object.get());
    return found == m_objects.end() ? nullptr : found->second;
}

Object MainModel::parentObject(const Object& object) const
{
    Entry* entry = findEntry(object);
    // An unknown object and a top entry both give an empty Object.
    return entry && entry->getParent() ? entry->getParent()->getObject() : Object();
}

bool MainModel::areSiblings(const Object& first, const Object& second) const
{
    Entry* a = findEntry(first);
    Entry* b = findEntry(second);
    // Two top entries count as siblings, as both have a null parent.
    return a && b && a->getParent() == b->getParent();
}

bool MainModel::isAncestorOf(const Object& ancestor, const Object& object, bool directOnly) const
{
    Entry* up = findEntry(ancestor);
    Entry* entry = findEntry(object);
    if (!up || !entry)
        return false;
    if (directOnly)
        return entry->getParent() == up;
    // The walk starts at the parent, so an object is not its own ancestor.
    for (Entry* p = entry->getParent(); p; p = p->getParent())
        if (p == up)
            return true;
    return false;
}

Entry* MainModel::nextVisible(const Entry* entry) const
{
    if (!entry || !entry->isVisible())
        return nullptr;
    auto next = std::next(entry->getVisiblePosition());
    return next == m_visible.end() ? nullptr : *next;
}

Entry* MainModel::previousVisible(const Entry* entry) const
{
    if (!entry || !entry->isVisible() || entry->getVisiblePosition() == m_visible.begin())
        return nullptr;
    return *std::prev(entry->getVisiblePosition());
}

int MainModel::childPosition(const Entry* entry) const
{
    if (!entry)
        return -1;
    const Entry::Children& siblings = entry->getParent() ? entry->getParent()->m_children : m_top;
    int position = 0;
    for (const auto& sibling : siblings) {
        if (sibling.get() == entry)
            return position;
        ++position;
    }
    return -1;
}

Entry* MainModel::nextSibling(const Entry* entry) const
{
    if (!entry)
        return nullptr;
    // Top entries have no parent whose list could be asked, so m_top is searched for them.
    if (entry->getParent())
        return entry->getNextSibling();
    auto at = std::find_if(m_top.begin(), m_top.end(), [entry](const auto& item) { return item.get() == entry; });
    if (at == m_top.end() || ++at == m_top.end())
        return nullptr;
    return at->get();
}

string MainModel::sortText(const Entry& entry) const
{
    string text;
    // A whole-row entry has text for the main column only, taken from its cell 0; under other
    // columns it sorts as empty text.
    if (!entry.isWholeRow())
        entry.getCellText(m_sortColumn, text);
    else if (m_sortColumn == static_cast<unsigned long>(m_mainColumn))
        entry.getCellText(0, text);
    return text;
}

bool MainModel::lessThan(const Entry& a, const Entry& b) const
{
    // Descending order swaps the operands instead of negating the result, so equal entries still
    // compare as not less both ways, which list sorting requires.
    const Entry& first = m_descending ? b : a;
    const Entry& second = m_descending ? a : b;
    if (m_externalSort && m_controller)
        return m_controller->onGetFirstLessData(first.getObject(), first.isWholeRow(), second.getObject(),
                                                second.isWholeRow(), m_sortColumn);
    return sortText(first) < sortText(second);
}

void MainModel::sortChildrenOf(Entry::Children& list)
{
    for (auto& entry : list)
        sortChildrenOf(entry->m_children);
    // A list sort is stable, so entries that compare equal keep their order.
    list.sort([this](const EntryPtr& a, const EntryPtr& b) { return lessThan(*a, *b); });
}

// The two flags come in the opposite order to those of setSort(), and the compiler would not
// notice a swap.
void MainModel::setSortAndResort(TreeCtrlController* controller, unsigned long column, bool descending,
                                 bool external)
{
    setSort(controller, column, external, descending);
    sortChildrenOf(m_top);
    rebuildVisibleList();
}

void MainModel::sortSiblings(Entry* parent)
{
    siblingsOf(parent).sort([this](const EntryPtr& a, const EntryPtr& b) { return lessThan(*a, *b); });
    rebuildVisibleList();
}

void MainModel::rebuildVisibleList()
{
    // Clearing makes the positions stored in the entries invalid, so the lists have to be walked
    // again at once.
    m_visible.clear();
    for (auto& entry : m_top)
        entry->appendSubtreeToList(m_visible);
}

} // namespace Zfw::Ctrl
