/*
 * Searches cell text row by row in display order and can include rows inside closed branches that
 * have no Entry. find drives it: searchRow tries the columns of one row through cellContains, and
 * step then moves to the neighbouring row. With lookClosed the walk uses nextRow and previousRow,
 * which query objects and apply the sort order; without it, the walk follows the model's visible
 * entries. A SearchPosition carries the object, its Entry or null, and the column, so find can
 * hand it back to the caller as the place to resume.
 */
#include "zfw/ctrl/TreeSearch.h"

#include <algorithm>

#include "zfw/ctrl/MainModel.h"

namespace Zfw::Ctrl {

TreeSearch::TreeSearch(TreeCtrlViewPort& viewPort, MainModel& model, TreeCtrlController* controller,
                       const SortOrder& order)
    : m_viewPort(viewPort), m_model(model), m_controller(controller), m_order(order)
{
}

bool TreeSearch::sortsBefore(const Object& a, const Object& b)
{
    return m_viewPort.compareRows(a, b, m_order.columnId, m_order.descending, m_order.mainColumn,
                                  m_order.externalSort);
}

std::list<Object> TreeSearch::childrenOf(const Object& object)
{
    return m_viewPort.queryEntryPart(object, EntryQueryChildren).children;
}

std::list<Object> TreeSearch::ancestorsOf(const Object& object)
{
    return m_viewPort.queryEntryPart(object, EntryQueryOtherObjects).otherObjects;
}

// ---- order within one list

Object TreeSearch::firstInOrder(const std::list<Object>& list)
{
    if (list.empty())
        return Object();
    if (!m_order.sorted || list.size() == 1)
        return list.front();
    Object choice = list.front();
    for (auto it = std::next(list.begin()); it != list.end(); ++it)
        if (!sortsBefore(choice, *it))
            choice = *it;
    return choice;
}

Object TreeSearch::lastInOrder(const std::list<Object>& list)
{
    if (list.empty())
        return Object();
    if (!m_order.sorted || list.size() == 1)
        return list.back();
    Object choice = list.front();
    for (auto it = std::next(list.begin()); it != list.end(); ++it)
        if (sortsBefore(choice, *it))
            choice = *it;
    return choice;
}

Object TreeSearch::nextInOrder(const Object& object, const std::list<Object>& siblings)
{
    if (!m_order.sorted) {
        auto at = std::find(siblings.begin(), siblings.end(), object);
        if (at == siblings.end() || ++at == siblings.end())
            return Object();
        return *at;
    }
    if (siblings.size() < 2)
        return Object();
    // Keeps the smallest of the siblings that do not sort before object. With numbers sorted
    // upwards, object 2 among 3, 1, 4, 2 skips 1 and picks 3 over 4.
    Object choice;
    for (const Object& other : siblings) {
        if (other == object || sortsBefore(other, object))
            continue;
        if (!choice || sortsBefore(other, choice))
            choice = other;
    }
    return choice;
}

Object TreeSearch::previousInOrder(const Object& object, const std::list<Object>& siblings)
{
    if (!m_order.sorted) {
        auto at = std::find(siblings.begin(), siblings.end(), object);
        if (at == siblings.end() || at == siblings.begin())
            return Object();
        return *std::prev(at);
    }
    if (siblings.size() < 2)
        return Object();
    // The mirror of nextInOrder: the largest of the siblings that sort before object, so object 3
    // among 3, 1, 4, 2 picks 2.
    Object choice;
    for (const Object& other : siblings) {
        if (other == object || !sortsBefore(other, object))
            continue;
        if (!choice || !sortsBefore(other, choice))
            choice = other;
    }
    return choice;
}

// Follows the last child of each level down to a leaf, and returns an empty Object when object has
// no children. previousRow then uses the object itself.
Object TreeSearch::lastDescendant(const Object& object)
{
    Object reached;
    for (Object walk = object; walk;) {
        std::list<Object> children = childrenOf(walk);
        Object last = lastInOrder(children);
        if (!last)
            break;
        reached = walk = last;
    }
    return reached;
}

// ---- rows in display order

SearchPosition TreeSearch::at(const Object& object, int column) const
{
    SearchPosition position;
    position.object = object;
    // entry stays null for an object the model has no Entry for; the other methods test it to
    // choose between the model and queries about the object.
    position.entry = object ? m_model.findEntry(object) : nullptr;
    position.column = column;
    return position;
}

unsigned long TreeSearch::childCount(const SearchPosition& position)
{
    if (position.entry)
        return m_viewPort.entryChildCount(position.entry);
    return m_viewPort.queryEntryPart(position.object, EntryQueryChildCount).childCount;
}

SearchPosition TreeSearch::nextAfterAncestors(const Object& object)
{
    std::list<Object> ancestors = ancestorsOf(object);
    Object walk = object;
    // Ancestors are listed outermost first, so the reverse walk starts at the direct parent. A
    // level without a next sibling moves the walk out by one, to look for the row after the whole
    // branch.
    for (auto parent = ancestors.rbegin(); parent != ancestors.rend(); ++parent) {
        std::list<Object> siblings = childrenOf(*parent);
        if (Object next = nextInOrder(walk, siblings))
            return at(next, 0);
        walk = *parent;
    }
    Entry* top = m_model.findEntry(walk);
    Entry* next = top ? m_model.nextSibling(top) : nullptr;
    return next ? at(next->getObject(), 0) : SearchPosition();
}

SearchPosition TreeSearch::nextRow(const SearchPosition& position)
{
    SearchPosition result;
    if (Entry* entry = position.entry) {
        if (childCount(position) != 0) {
            // With loaded children the model's first child is taken; otherwise the children are
            // queried as objects and the sort order decides which comes first.
            if (entry->hasChildren())
                result = at(entry->getFirstChild()->getObject(), 0);
            else
                result = at(firstInOrder(childrenOf(entry->getObject())), 0);
        } else if (Entry* next = m_model.nextVisible(entry))
            result = at(next->getObject(), 0);
    } else if (position.object) {
        if (Object first = childCount(position) ? firstInOrder(childrenOf(position.object)) : Object())
            result = at(first, 0);
        else
            result = nextAfterAncestors(position.object);
    }
    result.column = position.column;
    return result;
}

SearchPosition TreeSearch::previousRow(const SearchPosition& position)
{
    SearchPosition result;
    if (!position.object)
        return result;
    std::list<Object> ancestors = ancestorsOf(position.object);
    // The row above is the deepest last descendant of the previous sibling or, for a first child,
    // the parent. With A holding A1 and A2 before its sibling B, going up from B gives A2.
    if (!ancestors.empty()) {
        std::list<Object> siblings = childrenOf(ancestors.back());
        if (Object previous = previousInOrder(position.object, siblings)) {
            Object deepest = lastDescendant(previous);
            result = at(deepest ? deepest : previous, 0);
        } else
            result = at(ancestors.back(), 0);
    } else if (Entry* previous = position.entry ? m_model.previousVisible(position.entry) : nullptr) {
        Object deepest = lastDescendant(previous->getObject());
        result = at(deepest ? deepest : previous->getObject(), 0);
    }
    result.column = position.column;
    return result;
}

SearchPosition TreeSearch::step(const SearchPosition& position, bool lookClosed, bool up)
{
    if (lookClosed)
        return up ? previousRow(position) : nextRow(position);
    Entry* target = nullptr;
    if (position.entry)
        target = up ? m_model.previousVisible(position.entry) : m_model.nextVisible(position.entry);
    else if (position.object) {
        // Inside a closed branch: out to the nearest loaded ancestor.
        std::list<Object> ancestors = ancestorsOf(position.object);
        Entry* loaded = nullptr;
        for (auto parent = ancestors.rbegin(); parent != ancestors.rend() && !loaded; ++parent)
            loaded = m_model.findEntry(*parent);
        // Going up, the loaded ancestor itself is the next row; going down, it already lies
        // behind, so the visible row after it is taken. Without a loaded ancestor the walk ends.
        target = !loaded || up ? loaded : m_model.nextVisible(loaded);
    }
    return target ? at(target->getObject(), position.column) : SearchPosition();
}

// ---- cell search

int TreeSearch::columnLimit() const { return std::max(m_viewPort.columnCount(), 1); }

bool TreeSearch::cellContains(const string& text, const SearchPosition& position, bool matchCase)
{
    string cell;
    if (Entry* entry = position.entry) {
        m_viewPort.ensureCellParameters(entry, position.column);
        if (entry->isControlCell(static_cast<unsigned long>(position.column)))
            return false;
        cell = m_viewPort.cellText(entry, position.column);
    } else {
        if (!m_controller || !position.object)
            return false;
        auto id = static_cast<unsigned long>(m_viewPort.columnIdAt(position.column));
        // Without an Entry the controller is asked directly. Type, drawer and handler are queried
        // first, so a cell that is not plain text is dropped before its text is requested.
        MainSubitemParameters widget;
        m_controller->onGetMainSubitemParameters(
            position.object, id, static_cast<SubitemQueryFlag>(SubitemQueryType | SubitemQueryDrawer | SubitemQueryHandler),
            widget);
        if (widget.cellType != TextCell || widget.drawer || widget.cellHandler)
            return false;
        MainSubitemParameters params;
        m_controller->onGetMainSubitemParameters(position.object, id, SubitemQueryText, params);
        params.text.replaceSLASH_T();
        cell = params.text;
    }
    // An empty cell never matches, not even an empty search text.
    return !cell.empty() && cell.isSubTextExist(text, matchCase);
}

bool TreeSearch::searchRow(const string& text, SearchPosition& position, bool allColumns, bool matchCase, bool up,
                           int& foundColumn, bool& continues)
{
    int limit = columnLimit();
    if (position.column < 0 || position.column >= limit)
        return false;
    for (;;) {
        if (cellContains(text, position, matchCase)) {
            foundColumn = position.column;
            int further = position.column + (up ? -1 : 1);
            // With three columns going down, a match in column 1 sets foundColumn to 1 and moves
            // position to 2 for the next call; a match in column 2 leaves position there and
            // continues false.
            continues = allColumns && further >= 0 && further < limit;
            if (continues)
                position.column = further;
            return true;
        }
        int further = position.column + (up ? -1 : 1);
        if (!allColumns || further < 0 || further >= limit)
            return false;
        position.column = further;
    }
}

// start is changed on the way: after a match with continues true it stands on the next cell to
// try, so calling again with it resumes the search. With continues false it still stands on the
// match, and another call would find the same cell again. A false return leaves it wherever the
// walk stopped.
bool TreeSearch::find(const string& text, SearchPosition& start, SearchPosition& result, bool allColumns,
                      bool matchCase, bool lookClosed, bool up, bool& continues)
{
    continues = false;
    if (m_model.isEmpty() || !start.object)
        return false;
    int startColumn = start.column;
    // With allColumns, going up in columns mode reads each further row from its last column back
    // to the first, the direction in which searchRow then moves.
    int firstColumn = up && m_viewPort.isColumnsMode() ? columnLimit() - 1 : 0;
    for (;;) {
        // The Entry is looked up anew, since a start kept by the caller between calls may hold one
        // that no longer fits the model.
        start.entry = m_model.findEntry(start.object);
        int foundColumn = 0;
        bool moreColumns = false;
        if (searchRow(text, start, allColumns, matchCase, up, foundColumn, moreColumns)) {
            result = at(start.object, foundColumn);
            if (moreColumns) {
                continues = true;
                return true;
            }
            SearchPosition next = step(start, lookClosed, up);
            if (next) {
                continues = true;
                start = next;
                start.column = allColumns ? firstColumn : startColumn;
            }
            return true;
        }
        SearchPosition next = step(start, lookClosed, up);
        // Without lookClosed a row must have an Entry, so reaching one without it ends the search.
        // There is no wrap to the other end of the tree.
        if (!next || (!next.entry && !lookClosed))
            return false;
        start = next;
        start.column = allColumns ? firstColumn : startColumn;
    }
}

} // namespace Zfw::Ctrl
