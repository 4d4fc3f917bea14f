// The rows' parameters asked from the controller, their cells, and the line bookkeeping.
#include "zfw/ctrl/TreeCtrlViewPort.h"

namespace Zfw::Ctrl {

namespace {

// Only the fields of the asked parts are cleared. The struct is shared by queries for different
// rows, so a field left alone here still holds some earlier row's answer, and callers may read
// just the parts they asked for.
void resetEntryPart(MainEntryParameters& params, EntryQueryFlag part)
{
    if (part & EntryQueryAppearance) {
        params.wholeRow = false;
        params.imageWithChildren = params.imageWithoutChildren = 0;
        params.hasCheckBox = false;
    }
    if (part & EntryQueryCheck)
        params.checkBoxChecked = false;
    if (part & EntryQueryCheckGrayed)
        params.checkBoxGrayed = false;
    if (part & EntryQueryChildCount)
        params.childCount = 0;
    if (part & EntryQueryChildren)
        params.children.clear();
    if (part & EntryQueryOtherObjects)
        params.otherObjects.clear();
}

} // namespace

// Returns a reference to the shared m_entryParams, good only until the next query. Without a
// controller the asked fields keep the cleared values: false, zero or empty.
const MainEntryParameters& TreeCtrlViewPort::queryEntryPart(const Object& object, EntryQueryFlag part)
{
    resetEntryPart(m_entryParams, part);
    if (TreeCtrlController* controller = m_host.controller())
        controller->onGetMainEntryParameters(object, part, m_entryParams);
    return m_entryParams;
}

// The answer is stored in the entry, so the controller is asked again only once the cached
// appearance is gone. The check, grayed and child count getters below work the same way, each with
// its own cache flag.
void TreeCtrlViewPort::ensureAppearance(Entry* entry)
{
    if (!entry->isAppearanceCached())
        entry->setAppearance(queryEntryPart(entry->getObject(), EntryQueryAppearance));
}

int TreeCtrlViewPort::entryImageIndex(Entry* entry)
{
    ensureAppearance(entry);
    return entry->getImageIndex();
}

bool TreeCtrlViewPort::entryHasCheckBox(Entry* entry)
{
    ensureAppearance(entry);
    return entry->hasCheckBox();
}

bool TreeCtrlViewPort::entryChecked(Entry* entry)
{
    if (!entry->isCheckedCached())
        entry->setChecked(queryEntryPart(entry->getObject(), EntryQueryCheck).checkBoxChecked);
    return entry->getChecked();
}

bool TreeCtrlViewPort::entryGrayed(Entry* entry)
{
    if (!entry->isGrayedCached())
        entry->setGrayed(queryEntryPart(entry->getObject(), EntryQueryCheckGrayed).checkBoxGrayed);
    return entry->getGrayed();
}

unsigned long TreeCtrlViewPort::entryChildCount(Entry* entry)
{
    if (!entry->isChildCountCached())
        entry->setChildCount(queryEntryPart(entry->getObject(), EntryQueryChildCount).childCount);
    return entry->getChildCount();
}

// Returns a reference to the shared m_subitemParams. The next call overwrites it, so text needed
// longer must be copied, as refreshCell does.
MainSubitemParameters& TreeCtrlViewPort::querySubitem(Entry* entry, int column, SubitemQueryFlag parts)
{
    m_subitemParams = MainSubitemParameters{};
    // The default colours go in before the controller is asked, so a controller that sets no
    // colours leaves the defaults in place.
    std::copy(std::begin(m_defaultColours), std::end(m_defaultColours), m_subitemParams.style.colors);
    // The controller is asked by column identifier; a whole-row cell by the tree column's.
    int identifier = entry->isWholeRow() && m_columns.columnsMode() ? m_treeColumn : columnIdAt(column);
    if (TreeCtrlController* controller = m_host.controller())
        controller->onGetMainSubitemParameters(entry->getObject(), static_cast<unsigned long>(identifier), parts,
                                               m_subitemParams);
    if (parts & SubitemQueryText) {
        m_subitemParams.text.replaceSLASH_T();
        m_buffer.reserve(m_subitemParams.text.size() + 1);
    }
    return m_subitemParams;
}

// Writes one cell from parameters that were already queried. With insert the cell is created at
// the column's index together with its width and indent; otherwise the existing cell gets new
// content and its width and indent are not passed on.
void TreeCtrlViewPort::prepareCell(Entry* entry, int column, const MainSubitemParameters& params, bool insert)
{
    unsigned long index = static_cast<unsigned long>(column);
    int width = cellWidthFor(entry, column);
    int indent = cellIndentFor(entry, column);
    bool widget = params.cellType == DrawerCell || params.cellType == HandlerCell;
    if (insert) {
        if (widget)
            entry->insertControlCell(index, width, indent, params.alignment, params.cellType == DrawerCell,
                                     params.drawer, params.cellHandler);
        else
            entry->insertTextCell(index, width, indent, params.alignment, params.style, m_host.textCache(),
                                  params.text);
        return;
    }
    if (widget)
        entry->setCellControl(index, params.cellType == DrawerCell, params.alignment, params.drawer,
                              params.cellHandler);
    else
        entry->setCellTextWithParams(index, params.text, params.alignment, params.style, m_host.textCache());
}

void TreeCtrlViewPort::setUpRowCells(Entry* entry)
{
    ensureAppearance(entry);
    // Read once before the loop, because inserting the first cell may change the answer while the
    // remaining columns still need to be inserted.
    bool fresh = entry->drawing().isPlaceholderOnly();
    int cells = m_columns.columnsMode() && !entry->isWholeRow() ? m_columns.count() : 1;
    // Cells that exist are overwritten and those past the end are inserted. With three columns and
    // an entry holding two real cells, columns 0 and 1 are updated and column 2 is inserted.
    for (int column = 0; column < cells; ++column)
        prepareCell(entry, column, querySubitem(entry, column, SubitemQueryAll),
                    fresh || column >= static_cast<int>(entry->getCellCount()));
}

// Limited to the cells the entry really has, so a loop over the result does not index past them
// when columns were added after the row was set up.
int TreeCtrlViewPort::rowCellCount(Entry* entry) const
{
    return m_columns.columnsMode() && !entry->isWholeRow()
               ? std::min(m_columns.count(), static_cast<int>(entry->getCellCount()))
               : 1;
}

// The caller measures oldLines before it changes the entry. A row growing from 1 line to 3 gives a
// delta of 2: the total rises by 2 and the rows below start 2 lines lower.
void TreeCtrlViewPort::adjustLinesAfter(Entry* entry, int oldLines)
{
    int delta = entryLineCount(entry) - oldLines;
    if (!delta)
        return;
    // The total changes even for a row with LineMarkA, since markRowAdded has already put that
    // row's earlier height into it.
    m_totalLines += delta;
    // A row not yet counted moves the rows below it at the next recount.
    if (!entry->testStateBits(Entry::LineMarkA))
        shiftFirstLines(entry, delta);
    requestRepaint(-1);
}

// Asks the controller only when the stored parameters are out of date. New text can change the
// row's height, so the line count is taken before the cell is written and settled after it.
void TreeCtrlViewPort::ensureCellParameters(Entry* entry, int column)
{
    if (entry->areParamsCurrent(static_cast<unsigned long>(column)))
        return;
    int oldLines = entryLineCount(entry);
    prepareCell(entry, column, querySubitem(entry, column, SubitemQueryAll), entry->drawing().isPlaceholderOnly());
    adjustLinesAfter(entry, oldLines);
}

string TreeCtrlViewPort::cellText(Entry* entry, int column)
{
    unsigned long index = static_cast<unsigned long>(column);
    string text;
    // Only the text is asked for here, which leaves the style and alignment to
    // ensureCellParameters.
    if (!entry->isTextCurrent(index)) {
        int oldLines = entryLineCount(entry);
        entry->setCellText(index, querySubitem(entry, column, SubitemQueryText).text, m_host.textCache());
        adjustLinesAfter(entry, oldLines);
    }
    entry->getCellText(index, text);
    return text;
}

// Applies values handed in by the caller instead of asking the controller. Returns false when the
// object has no entry. A changed line count requests a repaint through adjustLinesAfter even when
// repaint is false.
bool TreeCtrlViewPort::applyTotalParameters(const Object& object, MainEntryParameters& params,
                                            std::list<MainSubitemParameters>& cells, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry)
        return false;
    int oldLines = entryLineCount(entry);
    // Must come before the count below, because the new appearance decides whether the row is a
    // whole row with a single cell.
    entry->setAppearance(params);
    int column = 0;
    int count = m_columns.columnsMode() && !entry->isWholeRow() ? m_columns.count() : 1;
    // Cells are matched to columns by position. Surplus list items are ignored, and columns
    // without an item keep what they show.
    for (auto walk = cells.begin(); walk != cells.end() && column < count; ++walk, ++column) {
        MainSubitemParameters& cell = *walk;
        // This changes the text in the caller's own list.
        cell.text.replaceSLASH_T();
        bool fresh = entry->drawing().isPlaceholderOnly() || column >= static_cast<int>(entry->getCellCount());
        // A new cell, a widget, or a cell turning from widget to text has to be written in full.
        // Only a text cell that stays a text cell takes the lighter path below, where the text is
        // set only if it differs.
        if (fresh || cell.cellType != TextCell || entry->isControlCell(static_cast<unsigned long>(column)))
            prepareCell(entry, column, cell, fresh);
        else {
            auto index = static_cast<unsigned long>(column);
            string current;
            entry->getCellText(index, current);
            if (!(current == cell.text))
                entry->setCellText(index, cell.text, m_host.textCache());
            entry->updateCellParams(index, cell.style, m_host.textCache());
        }
    }
    entry->setChildCount(params.childCount);
    entry->setGrayed(params.checkBoxGrayed);
    entry->setChecked(params.checkBoxChecked);
    adjustLinesAfter(entry, oldLines);
    if (repaint)
        requestRepaint(-1);
    return true;
}

void TreeCtrlViewPort::refreshCell(Entry* entry, int column)
{
    unsigned long index = static_cast<unsigned long>(column);
    int oldLines = entryLineCount(entry);
    // A copy, because ensureCellParameters below queries again and overwrites the shared
    // parameters.
    string text = querySubitem(entry, column, SubitemQueryText).text;
    string current;
    entry->getCellText(index, current);
    if (!(current == text))
        entry->setCellText(index, text, m_host.textCache());
    // Without this, ensureCellParameters could find the parameters current and return without
    // asking the controller.
    entry->invalidateParams(index);
    ensureCellParameters(entry, column);
    adjustLinesAfter(entry, oldLines);
    requestRepaint(-1);
}

// Asks again for the appearance and for those parts that were already cached; the others stay
// unasked until they are needed. Returns true when a value differs or when there was no cached
// appearance to compare with.
bool TreeCtrlViewPort::refreshRowParts(Entry* entry)
{
    // The old values are read first, since the setters below overwrite them.
    const bool hadAppearance = entry->isAppearanceCached();
    const bool wholeRow = entry->isWholeRow(), checkBox = entry->hasCheckBox();
    const int image = entry->getImageIndex();
    const bool checked = entry->isCheckedCached(), grayed = entry->isGrayedCached();
    const bool counted = entry->isChildCountCached();
    const bool wasChecked = entry->getChecked(), wasGrayed = entry->getGrayed();
    const unsigned long children = entry->getChildCount();
    int parts = EntryQueryAppearance;
    if (checked)
        parts |= EntryQueryCheck;
    if (grayed)
        parts |= EntryQueryCheckGrayed;
    if (counted)
        parts |= EntryQueryChildCount;
    // One query covers all the parts. The reference points at the shared struct, so no other entry
    // query may run before the last comparison.
    const MainEntryParameters& params = queryEntryPart(entry->getObject(), static_cast<EntryQueryFlag>(parts));
    entry->setAppearance(params);
    bool differs = !hadAppearance || entry->isWholeRow() != wholeRow || entry->hasCheckBox() != checkBox ||
                   entry->getImageIndex() != image;
    if (checked) {
        entry->setChecked(params.checkBoxChecked);
        differs = differs || params.checkBoxChecked != wasChecked;
    }
    if (grayed) {
        entry->setGrayed(params.checkBoxGrayed);
        differs = differs || params.checkBoxGrayed != wasGrayed;
    }
    if (counted) {
        entry->setChildCount(params.childCount);
        differs = differs || params.childCount != children;
    }
    return differs;
}

// Asks the controller for the whole row again and works out how much must be painted. An unchanged
// row reports changed as false but cellsOnly as true, so changed has to be looked at first.
bool TreeCtrlViewPort::refreshRow(const Object& object, bool repaint, RowUpdate* update)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry)
        return false;
    int oldLines = entryLineCount(entry);
    bool differs = false;
    // Runs before the cells are walked, because it can switch the row between whole-row and column
    // layout, which rowCellCount depends on.
    differs = refreshRowParts(entry);
    // Where only text cells changed, they can be painted alone.
    bool cellsOnly = !differs;
    std::vector<int> columns;
    for (int column = 0; column < rowCellCount(entry); ++column) {
        auto index = static_cast<unsigned long>(column);
        MainSubitemParameters& params = querySubitem(entry, column, SubitemQueryAll);
        bool placeholder = entry->drawing().isPlaceholderOnly();
        if (params.cellType != TextCell || entry->isControlCell(index) || placeholder) {
            // A widget draws from its own state, which the update may have changed.
            prepareCell(entry, column, params, placeholder);
            differs = true;
            cellsOnly = false;
        } else if (!entry->drawing().showsText(index, params.text, params.alignment, params.style)) {
            entry->setCellTextWithParams(index, params.text, params.alignment, params.style, m_host.textCache());
            differs = true;
            columns.push_back(column);
        }
    }
    // A different height moves the rows below, so painting single cells would not be enough.
    if (entryLineCount(entry) != oldLines) {
        differs = true;
        cellsOnly = false;
    }
    adjustLinesAfter(entry, oldLines);
    if (update) {
        update->changed = differs;
        update->cellsOnly = cellsOnly;
        update->columns = std::move(columns);
    }
    if (repaint && differs)
        requestRepaint(-1);
    return true;
}

// The total grows at once, but the row's first line is left to recountLines, which recognises the
// row by LineMarkA.
void TreeCtrlViewPort::markRowAdded(Entry* entry, bool repaint)
{
    ensureAppearance(entry);
    entry->setStateBits(Entry::LineMarkA);
    m_totalLines += entryLineCount(entry);
    m_widestText = -1;
    m_lineIndexValid = false;
    if (repaint)
        requestRepaint(1);
}

// Called while the row still has its place among the visible rows, since the row before it is
// looked up here. With A, B of 2 lines and C of 3, removing C records 3 after B; removing B then
// records 5 after A.
void TreeCtrlViewPort::noteRowRemoved(Entry* entry)
{
    int lines = entryLineCount(entry);
    // This holds for an added row too, because markRowAdded put its lines into the total straight
    // away.
    m_totalLines -= lines;
    // Lines already recorded after this row move with it to the row before it.
    auto recorded = m_removedAfter.find(entry);
    if (recorded != m_removedAfter.end()) {
        lines += recorded->second;
        m_removedAfter.erase(recorded);
    }
    // An added row was never counted: only what was recorded after it is carried on.
    if (entry->testStateBits(Entry::LineMarkA))
        lines -= entryLineCount(entry);
    Entry* previous = m_model.previousVisible(entry);
    if (lines) {
        if (previous) {
            m_removedAfter[previous] += lines;
            // recountLines looks into m_removedAfter only for rows carrying this mark, so the map
            // entry and the mark must be set together.
            previous->setStateBits(Entry::LineMarkB);
        } else
            m_removedAtTop += lines;
    }
    // The removed entry must not be reached through a remembered pointer, so the state of the last
    // pass is dropped as well.
    if (m_firstVisibleEntry == entry)
        m_firstVisibleEntry = nullptr;
    m_output.entries.clear();
    m_changedCells.clear();
    m_lastPass.valid = false;
    m_widestText = -1;
    m_lineIndexValid = false;
}

// A full count numbers every visible row from zero. The other way corrects the old first lines by
// what was added and removed above each row, and leaves m_totalLines alone because the row changes
// already keep it up to date.
void TreeCtrlViewPort::recountLines(bool full)
{
    if (full) {
        int line = 0;
        for (Entry* entry : m_model.visibleEntries()) {
            entry->setFirstLine(line);
            entry->clearStateBits(Entry::LineMarkA | Entry::LineMarkB);
            line += entryLineCount(entry);
        }
        m_totalLines = line;
        m_removedAfter.clear();
        m_removedAtTop = 0;
        ++m_fullRecounts;
        m_lineIndexValid = false;
        return;
    } else {
        int added = 0, removed = m_removedAtTop;
        m_removedAtTop = 0;
        Entry* previous = nullptr;
        for (Entry* entry : m_model.visibleEntries()) {
            if (entry->testStateBits(Entry::LineMarkA)) {
                entry->setFirstLine(previous ? previous->getFirstLine() + entryLineCount(previous) : 0);
                added += entryLineCount(entry);
            } else
                entry->setFirstLine(entry->getFirstLine() + added - removed);
            // Looked at after the row itself is placed: the removed lines lay below it, so only
            // the rows that follow move up.
            if (entry->testStateBits(Entry::LineMarkB)) {
                auto recorded = m_removedAfter.find(entry);
                if (recorded != m_removedAfter.end()) {
                    removed += recorded->second;
                    m_removedAfter.erase(recorded);
                }
            }
            entry->clearStateBits(Entry::LineMarkA | Entry::LineMarkB);
            previous = entry;
        }
    }
    rebuildLineIndex();
}

// Moves the rows after the given one, or all visible rows when it is null. Rows with LineMarkA are
// skipped because recountLines derives their first line from the row before.
void TreeCtrlViewPort::shiftFirstLines(Entry* entry, int delta)
{
    Entry* walk = entry ? m_model.nextVisible(entry) : m_model.firstVisible();
    for (; walk; walk = m_model.nextVisible(walk))
        if (!walk->testStateBits(Entry::LineMarkA))
            walk->setFirstLine(walk->getFirstLine() + delta);
}

void TreeCtrlViewPort::resetRowIndents()
{
    // Rows with only a placeholder are passed over; setUpRowCells gives them their indent when it
    // inserts their cells.
    for (Entry* entry : m_model.visibleEntries())
        if (!entry->drawing().isPlaceholderOnly())
            entry->setCellIndent(0, indentOf(entry).textLeft + 1);
    m_widestText = -1;
}

void TreeCtrlViewPort::rewrapColumnZero(int width, bool repaint)
{
    // Lines break only at line breaks: a new width moves no row, so the first lines stay.
    if (m_columns.columnsMode())
        return;
    for (Entry* entry : m_model.visibleEntries())
        if (!entry->drawing().isPlaceholderOnly())
            entry->drawing().setCellWidth(0, width);
    if (repaint)
        requestRepaint(2);
}

void TreeCtrlViewPort::invalidateAllCellParams()
{
    // Only marks the parameters of visible rows as out of date. The controller is asked later,
    // cell by cell, and no repaint is requested here.
    for (Entry* entry : m_model.visibleEntries())
        entry->invalidateAllParams();
}

} // namespace Zfw::Ctrl
