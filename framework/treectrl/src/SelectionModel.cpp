/*
 * Holds which entries and columns of a tree are selected and what has changed since the last
 * report. m_selection maps an entry to its columns; an entry present with no columns was selected
 * as a whole while the tree had none. Selecting and deselecting end in selectWhole, deselectWhole,
 * addColumn or removeColumn, which keep the entry's Selected bit in step with the map and record
 * the net change in m_pending. reportPendingChanges then sends one notice for all of it. Ranges
 * and single choices are built on these steps, and a small record at the end merges repaint
 * requests.
 */
#include "zfw/ctrl/SelectionModel.h"

#include <algorithm>

#include "zfw/ctrl/TreeCtrlController.h"

namespace Zfw::Ctrl {

// Runs while m_selection and m_pending still exist, which any onEntryDestroyed call needs.
RealTreeCtrlModel::~RealTreeCtrlModel() { removeAll(); }

void RealTreeCtrlModel::onEntryDestroyed(Entry* entry)
{
    // Both maps are keyed by raw pointers, so a dying entry must leave them or later walks would
    // touch freed memory. No change is recorded for it.
    m_selection.erase(entry);
    m_pending.erase(entry);
}

SelectedColumnsHistory& RealTreeCtrlModel::historyOf(Entry* entry)
{
    // The lookup adds an empty slot for a new entry, and the bit is set even if the caller's
    // change then cancels out. Callers therefore finish with dropHistoryIfEmpty.
    auto& slot = m_pending[entry];
    if (!slot)
        slot = new SelectedColumnsHistory;
    entry->setStateBits(Entry::PendingSelectionChange);
    return *slot;
}

void RealTreeCtrlModel::dropHistoryIfEmpty(Entry* entry)
{
    auto found = m_pending.find(entry);
    if (found != m_pending.end() && found->second->empty()) {
        m_pending.erase(found);
        entry->clearStateBits(Entry::PendingSelectionChange);
    }
}

void RealTreeCtrlModel::recordColumn(Entry* entry, unsigned long column, bool added)
{
    // Keeps net changes: selecting column 2 stores true for it, and deselecting it before the next
    // report meets the opposite value and erases the record. Repeating the same change alters
    // nothing.
    auto& columns = historyOf(entry).columns;
    auto found = columns.find(column);
    if (found == columns.end())
        columns.emplace(column, added);
    else if (found->second != added)
        columns.erase(found);
    dropHistoryIfEmpty(entry);
}

void RealTreeCtrlModel::recordWhole(Entry* entry, bool selected)
{
    auto& history = historyOf(entry);
    // The same cancelling for the entry as a whole: a selection followed by a deselection leaves
    // nothing to report.
    if (history.wholeEntry && history.wholeEntryValue != selected)
        history.wholeEntry = false;
    else {
        history.wholeEntry = true;
        history.wholeEntryValue = selected;
    }
    dropHistoryIfEmpty(entry);
}

bool RealTreeCtrlModel::selectWhole(Entry* entry)
{
    auto& slot = m_selection[entry];
    // A filled slot means that the entry is already selected, with or without columns, so nothing
    // is recorded.
    if (slot)
        return false;
    slot = new SelectedColumns;
    entry->setStateBits(Entry::Selected);
    recordWhole(entry, true);
    return true;
}

bool RealTreeCtrlModel::deselectWhole(Entry* entry)
{
    auto found = m_selection.find(entry);
    if (found == m_selection.end())
        return false;
    // Columns still held here would vanish without a record, which is why deselectEntry removes
    // them one by one first.
    m_selection.erase(found);
    entry->clearStateBits(Entry::Selected);
    recordWhole(entry, false);
    return true;
}

bool RealTreeCtrlModel::addColumn(Entry* entry, unsigned long column)
{
    auto& slot = m_selection[entry];
    if (!slot) {
        slot = new SelectedColumns;
        entry->setStateBits(Entry::Selected);
    }
    // insert reports whether the column is new; a repeated one leaves the history untouched.
    if (!slot->columns.insert(column).second)
        return false;
    recordColumn(entry, column, true);
    return true;
}

bool RealTreeCtrlModel::removeColumn(Entry* entry, unsigned long column)
{
    auto found = m_selection.find(entry);
    if (found == m_selection.end() || found->second->columns.erase(column) == 0)
        return false;
    // An empty column set would read as a selection of the whole entry, so the slot goes with its
    // last column. The iterator is invalid after that.
    if (found->second->columns.empty()) {
        m_selection.erase(found);
        entry->clearStateBits(Entry::Selected);
    }
    recordColumn(entry, column, false);
    return true;
}

bool RealTreeCtrlModel::selectEntry(Entry* entry)
{
    if (!entry)
        return false;
    if (m_columnCount == 0)
        return selectWhole(entry);
    // A whole-row entry is stored as column 0 alone, which isEntryFullySelected accepts as
    // complete.
    if (entry->isWholeRow())
        return addColumn(entry, 0);
    bool changed = false;
    // The call stands to the left of ||, because short-circuiting would otherwise skip the
    // remaining columns after the first change.
    for (unsigned long column = 0; column < m_columnCount; ++column)
        changed = addColumn(entry, column) || changed;
    return changed;
}

bool RealTreeCtrlModel::selectCell(Entry* entry, unsigned long column)
{
    if (!entry)
        return false;
    // There are no separate cells in these modes, so the column is ignored and the entire entry is
    // selected.
    if (m_columnCount == 0 || m_fullRowSelection)
        return selectEntry(entry);
    if (column >= m_columnCount)
        return false;
    // A whole-row entry accepts the main column and refuses the others without a change.
    if (entry->isWholeRow() && column != static_cast<unsigned long>(mainColumn()))
        return false;
    return addColumn(entry, column);
}

bool RealTreeCtrlModel::deselectCell(Entry* entry, unsigned long column)
{
    if (!entry)
        return false;
    if (m_columnCount == 0 || m_fullRowSelection)
        return deselectEntry(entry, false);
    return removeColumn(entry, column);
}

bool RealTreeCtrlModel::deselectEntry(Entry* entry, bool withDescendants)
{
    if (!entry)
        return false;
    bool changed = false;
    // Descendants are handled before this entry's own state is looked at, so they are deselected
    // even if it is not selected itself.
    if (withDescendants)
        for (auto& child : entry->children())
            changed = deselectEntry(child.get(), true) || changed;
    if (m_columnCount == 0)
        return deselectWhole(entry) || changed;
    auto found = m_selection.find(entry);
    if (found == m_selection.end())
        return changed;
    // Walks a copy, because removeColumn erases from the set and, with the last column, destroys
    // the set and its map slot.
    auto columns = found->second->columns;
    for (unsigned long column : columns)
        changed = removeColumn(entry, column) || changed;
    // A row selected while there were no columns holds no column.
    return deselectWhole(entry) || changed;
}

bool RealTreeCtrlModel::clearAll()
{
    bool changed = false;
    // The first key is looked up afresh each time, since deselecting erases it and would
    // invalidate a kept iterator. Each pass shrinks the map, so the loop ends.
    while (!m_selection.empty())
        changed = deselectEntry(m_selection.begin()->first, false) || changed;
    return changed;
}

std::list<Entry*> RealTreeCtrlModel::visibleRange(Entry* from, Entry* to) const
{
    // The result runs from top to bottom and includes both ends, whichever was given first. A null
    // or invisible end gives an empty range.
    std::list<Entry*> range;
    if (!from || !to || !from->isVisible() || !to->isVisible())
        return range;
    // Walk forward from `from`; when `to` is not met, the range runs the other way.
    for (Entry* e = from; e; e = nextVisible(e)) {
        range.push_back(e);
        if (e == to)
            return range;
    }
    // With rows A, B, C, D and a range from C to B, the first walk collects C and D without
    // meeting B. It is thrown away, and the second walk gives B, C.
    range.clear();
    for (Entry* e = to; e; e = nextVisible(e)) {
        range.push_back(e);
        if (e == from)
            break;
    }
    return range;
}

// Changes just what differs: with columns 0 and 1 selected and a range of 1 to 2, column 0 is
// removed, 1 stays and 2 is added. A last column beyond the column count is cut off by the loop.
bool RealTreeCtrlModel::keepColumns(Entry* entry, unsigned long first, unsigned long last)
{
    bool changed = false;
    auto found = m_selection.find(entry);
    if (found != m_selection.end()) {
        auto columns = found->second->columns;
        for (unsigned long column : columns)
            if (column < first || column > last)
                changed = removeColumn(entry, column) || changed;
    }
    for (unsigned long column = first; column <= last && column < m_columnCount; ++column)
        changed = selectCell(entry, column) || changed;
    return changed;
}

bool RealTreeCtrlModel::selectRange(Entry* from, Entry* to)
{
    std::list<Entry*> range = visibleRange(from, to);
    if (range.empty())
        return false;
    bool changed = false;
    // Deselects among the visible entries alone; a selected entry that is not in that list keeps
    // its selection.
    for (Entry* entry : visibleEntries())
        if (std::find(range.begin(), range.end(), entry) == range.end())
            changed = deselectEntry(entry, false) || changed;
    for (Entry* entry : range)
        changed = selectEntry(entry) || changed;
    return changed;
}

bool RealTreeCtrlModel::selectCellRange(Entry* from, Entry* to, unsigned long firstColumn, unsigned long lastColumn)
{
    if (m_columnCount == 0 || m_fullRowSelection)
        return selectRange(from, to);
    std::list<Entry*> range = visibleRange(from, to);
    if (range.empty())
        return false;
    // A range dragged from column 4 back to column 1 becomes 1 to 4.
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    bool changed = false;
    for (Entry* entry : visibleEntries()) {
        if (std::find(range.begin(), range.end(), entry) == range.end())
            changed = deselectEntry(entry, false) || changed;
        else
            changed = keepColumns(entry, firstColumn, lastColumn) || changed;
    }
    return changed;
}

bool RealTreeCtrlModel::selectOnly(Entry* entry, unsigned long column)
{
    if (entry && column != NoColumn) {
        // Taken before clearAll, since the result compares the new choice with the earlier
        // selection. The clearing and reselecting of the same cell cancel out in the history.
        bool alone = m_selection.size() == 1 && hasOnlyColumnSelected(entry, column);
        // Without columns a selected entry holds no column number, so it is enough that it is the
        // sole selected one.
        if (m_columnCount == 0)
            alone = m_selection.size() == 1 && isEntrySelected(entry);
        clearAll();
        selectCell(entry, column);
        return !alone;
    }
    if (entry) {
        bool alone = m_selection.size() == 1 && isEntryFullySelected(entry);
        clearAll();
        selectEntry(entry);
        return !alone;
    }
    bool changed = false;
    if (column != NoColumn) {
        bool already = true;
        // Nothing needs changing when as many entries are selected as are visible and each visible
        // one holds just this column.
        for (Entry* e : visibleEntries())
            already = already && m_selection.size() == visibleEntries().size() && hasOnlyColumnSelected(e, column);
        if (already)
            return false;
        for (Entry* e : visibleEntries())
            changed = keepColumns(e, column, column) || changed;
        return changed;
    }
    // With neither an entry nor a column given, every visible entry is selected.
    for (Entry* e : visibleEntries())
        changed = selectEntry(e) || changed;
    return changed;
}

bool RealTreeCtrlModel::selectColumnRange(unsigned long firstColumn, unsigned long lastColumn)
{
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    bool changed = false;
    for (Entry* entry : visibleEntries())
        changed = keepColumns(entry, firstColumn, lastColumn) || changed;
    return changed;
}

bool RealTreeCtrlModel::isCellSelected(const Entry* entry, unsigned long column) const
{
    auto found = m_selection.find(const_cast<Entry*>(entry));
    if (found == m_selection.end())
        return false;
    // Where cells are not selected separately, being in the map is enough for any column.
    return m_columnCount == 0 || m_fullRowSelection || found->second->columns.count(column) != 0;
}

bool RealTreeCtrlModel::isEntryFullySelected(const Entry* entry) const
{
    auto found = m_selection.find(const_cast<Entry*>(entry));
    if (found == m_selection.end())
        return false;
    // With fewer than two columns, or for a whole-row entry, being in the map already means full.
    // Otherwise the counts must agree, such as 3 held columns out of 3.
    if (m_columnCount < 2 || entry->isWholeRow())
        return true;
    return found->second->columns.size() == m_columnCount;
}

bool RealTreeCtrlModel::hasOnlyColumnSelected(const Entry* entry, unsigned long column) const
{
    auto found = m_selection.find(const_cast<Entry*>(entry));
    return found != m_selection.end() && found->second->columns.size() == 1 &&
           *found->second->columns.begin() == column;
}

bool RealTreeCtrlModel::allVisibleSelected() const
{
    const auto& visible = visibleEntries();
    // With no visible entries this is true, as is the check for a single column below.
    return std::all_of(visible.begin(), visible.end(), [this](Entry* e) { return isEntryFullySelected(e); });
}

bool RealTreeCtrlModel::allVisibleSelectedInColumn(unsigned long column) const
{
    const auto& visible = visibleEntries();
    return std::all_of(visible.begin(), visible.end(), [&](Entry* e) { return isCellSelected(e, column); });
}

void RealTreeCtrlModel::reportPendingChanges(TreeCtrlController& controller)
{
    if (m_pending.empty())
        return;
    // The bits and the map are cleared before the controller is called, so changes made during the
    // callback collect in an empty map and are kept for the next report.
    for (auto& [entry, history] : m_pending)
        entry->clearStateBits(Entry::PendingSelectionChange);
    m_pending.clear();
    controller.onSelChanged();
}

void RealTreeCtrlModel::setColumnCount(unsigned long count)
{
    if (count < m_columnCount) {
        // The cells are collected first, because removeColumn alters the map and sets being
        // walked. Going from 4 columns to 2 drops columns 2 and 3, and an entry left with none is
        // deselected.
        std::list<std::pair<Entry*, unsigned long>> gone;
        for (auto& [entry, selected] : m_selection)
            for (unsigned long column : selected->columns)
                if (column >= count)
                    gone.emplace_back(entry, column);
        for (auto& [entry, column] : gone)
            removeColumn(entry, column);
    }
    m_columnCount = count;
}

// Merges requests until reset: the highest level wins and a flag once set stays set. The result is
// the merged keepPosition, so it can be true even if this call passed false.
bool RepaintControlParams::request(int level_, bool keepPosition_, bool present_)
{
    relayout = true;
    level = std::max(level, level_);
    keepPosition = keepPosition || keepPosition_;
    present = present || present_;
    return keepPosition;
}

// Leaves relayout and level alone, so a layout requested earlier still stands.
void RepaintControlParams::paintOnly(bool present_) { present = present || present_; }

void RepaintControlParams::reset() { *this = RepaintControlParams{}; }

} // namespace Zfw::Ctrl
