// The control's selection steps, the keyboard focus with its remembered column, the range
// anchor and the deferred mouse actions.
#include "zfw/ctrl/TreeCtrlImp.h"

#include <algorithm>
#include <cmath>

namespace Zfw::Ctrl {

namespace {

// Stands for the absence of a particular column in the selectOnly calls of runActionExactly.
constexpr unsigned long NoColumn = RealTreeCtrlModel::NoColumn;

} // namespace

// ---- focus

void TreeCtrlImp::setFocusPair(Entry* entry, int column, bool report)
{
    // With a row the column is at least 0, and without one it is -1. The comparison below
    // therefore sees normalised pairs, and a repeated request ends before any callback runs.
    column = entry ? std::max(column, 0) : -1;
    if (entry == m_focus && column == m_focusColumn)
        return;
    // The old pair is kept because the members are overwritten before the controller is told. The
    // old cell loses its focus while m_focus still names it, and the new cell gains it after the
    // members are set, so code called from either finds a matching pair.
    Entry* old = m_focus;
    int oldColumn = m_focusColumn;
    if (old && oldColumn >= 0 && old->isControlCell(static_cast<unsigned long>(oldColumn)))
        old->cellKillFocus(static_cast<unsigned long>(oldColumn));
    m_focus = entry;
    m_focusColumn = column;
    if (m_findDialogOpen)
        m_findDialog->restartFromFocus();
    if (entry && entry->isControlCell(static_cast<unsigned long>(column)))
        entry->cellSetFocus(static_cast<unsigned long>(column));
    // Without a row, the column -1 reaches the controller as the largest unsigned long, so a
    // listener has to look at the object first.
    if (report && m_controller)
        m_controller->onFocusChanged(old ? old->getObject() : Object(), static_cast<unsigned long>(oldColumn),
                                     entry ? entry->getObject() : Object(), static_cast<unsigned long>(column));
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::setFocusEntry(Entry* entry, bool report)
{
    // The column in use carries over to the new row. After a cleared focus it is -1 and becomes 0.
    int column = m_hasColumns ? std::max(m_focusColumn, 0) : 0;
    if (entry == m_focus)
        return;
    setFocusPair(entry, column, report);
}

int TreeCtrlImp::firstVisibleColumn() const
{
    if (!m_hasColumns)
        return 0;
    // Asks for the column at the x where the cells begin, which is the one at the left edge under
    // the current horizontal scroll. A negative answer counts as column 0.
    int column = m_viewPort->columnAtX(m_viewPort->leftSpaceWidth());
    return std::max(column, 0);
}

int TreeCtrlImp::columnForRow(Entry* target, int column)
{
    if (!m_hasColumns || !target)
        return column;
    m_viewPort->ensureAppearance(target);
    // A whole row offers column 0 alone, so the column the focus came from is put aside. Coming
    // from column 3, the first whole row stores 3 and returns 0; a second one is asked with column
    // 0 and leaves the 3 alone; the next ordinary row returns 3.
    if (target->isWholeRow()) {
        if (column != 0 && !m_columnRemembered) {
            m_rememberedColumn = column;
            m_columnRemembered = true;
        }
        return 0;
    }
    // The stored column is used up by the first ordinary row. After that the column passed in
    // counts again.
    if (m_columnRemembered) {
        m_columnRemembered = false;
        return m_rememberedColumn;
    }
    return column;
}

void TreeCtrlImp::setFocusCell(Object object, int column, bool repaint)
{
    // An object that is set but has no row changes nothing. An empty one without a row goes on and
    // clears the focus.
    Entry* entry = m_model.findEntry(object);
    if (!entry && object)
        return;
    // The caller names the column by identifier, while the focus is held as a position. A negative
    // index falls to position 0.
    int position = m_hasColumns ? std::max(getColumnIndex(column), 0) : 0;
    setFocusPair(entry, position, true);
    requestRepaint(repaint);
}

void TreeCtrlImp::getFocusCell(Object& object, int& column)
{
    object = m_focus ? m_focus->getObject() : Object();
    // Translates the stored position back to the identifier that setFocusCell takes; -1 means
    // there is no focus.
    column = m_focus ? getColumnId(std::max(m_focusColumn, 0)) : -1;
}

void TreeCtrlImp::setAnchor(Entry* entry, int column)
{
    m_anchor = entry;
    m_anchorColumn = entry ? column : -1;
}

void TreeCtrlImp::forgetRow(Entry* entry)
{
    if (m_anchor == entry)
        setAnchor(nullptr, -1);
    // A reset action is no longer pending, so running it later returns at once and does not touch
    // the removed row.
    for (MouseAction* action : {&m_releaseAction, &m_pressAction})
        if (action->row == entry)
            action->reset();
    if (m_mouseTarget == entry)
        m_mouseTarget = nullptr;
    // The two band ends are kept as a pair: losing either drops both.
    if (m_bandFirst == entry || m_bandLast == entry)
        m_bandFirst = m_bandLast = nullptr;
    m_viewPort->forgetEntry(entry);
}

// ---- selection steps

void TreeCtrlImp::changed(bool modelChanged)
{
    // The selection steps gather the model's answers into one flag and pass it here, so one step
    // reports at most once, and not at all when nothing changed.
    if (modelChanged)
        selectionChanged();
}

void TreeCtrlImp::selectRowStep(Entry* entry, bool add, bool repaint)
{
    // Operations hand over the result of findEntry unchecked, so a missing row has to end here.
    if (!entry)
        return;
    bool any = false;
    if (m_singleSelection || !add)
        any = m_model.clearAll();
    // The select call stands left of the || on purpose. The other way round it would be skipped
    // whenever clearAll had already reported a change, and the row would stay unselected.
    changed(m_model.selectEntry(entry) || any);
    requestRepaint(repaint);
}

void TreeCtrlImp::selectCellStep(Entry* entry, int column, bool add, bool repaint)
{
    if (!entry)
        return;
    bool any = false;
    // Single selection clears first even when the caller asks to add, which keeps at most one cell
    // selected.
    if (m_singleSelection || !add)
        any = m_model.clearAll();
    changed(m_model.selectCell(entry, static_cast<unsigned long>(column)) || any);
    requestRepaint(repaint);
}

void TreeCtrlImp::toggleRow(Entry* entry)
{
    // A row with just some of its cells selected does not count as fully selected, so the first
    // toggle completes it and the next one removes it.
    if (m_model.isEntryFullySelected(entry))
        changed(m_model.deselectEntry(entry, false));
    else
        selectRowStep(entry, true, false);
}

void TreeCtrlImp::toggleCell(Entry* entry, int column)
{
    if (m_model.isCellSelected(entry, static_cast<unsigned long>(column)))
        changed(m_model.deselectCell(entry, static_cast<unsigned long>(column)));
    else
        selectCellStep(entry, column, true, false);
}

std::vector<Entry*> TreeCtrlImp::rowsBetween(Entry* from, Entry* to)
{
    std::vector<Entry*> rows;
    if (!from || !to)
        return rows;
    // The walk below goes downwards, so the ends are put in display order first. Both ends are
    // included, and equal ends give that one row.
    if (m_viewPort->entryFirstLine(to) < m_viewPort->entryFirstLine(from))
        std::swap(from, to);
    for (Entry* walk = from; walk; walk = m_model.nextVisible(walk)) {
        rows.push_back(walk);
        if (walk == to)
            break;
    }
    return rows;
}

void TreeCtrlImp::selectRowRange(Entry* from, Entry* to)
{
    bool any = false;
    // With one end missing, the range shrinks to the row that is there.
    if (!from || !to)
        any = m_model.selectEntry(from ? from : to);
    else
        for (Entry* entry : rowsBetween(from, to))
            any = m_model.selectEntry(entry) || any;
    changed(any);
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::selectCellRect(Entry* corner, int cornerColumn, Entry* other, int otherColumn)
{
    // The corners may come in either order: columns 3 and 1 select 1, 2 and 3. Column -1 is raised
    // to 0, so -1 and 2 select 0 to 2, while -1 on both sides selects nothing.
    int first = std::min(cornerColumn, otherColumn), last = std::max(cornerColumn, otherColumn);
    bool any = false;
    for (Entry* entry : rowsBetween(corner, other))
        for (int column = std::max(first, 0); column <= last; ++column)
            any = m_model.selectCell(entry, static_cast<unsigned long>(column)) || any;
    changed(any);
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::rangeFromFocus(Entry* entry, int column)
{
    // Extends the selection without clearing it. The focus stays where it is, so a further call
    // starts from the same corner. Without a focus there is no corner, and the row is simply
    // added.
    if (!m_focus)
        selectRowStep(entry, true, true);
    else if (m_hasColumns)
        selectCellRect(m_focus, m_focusColumn, entry, column);
    else
        selectRowRange(m_focus, entry);
}

void TreeCtrlImp::selectColumnStep(int position)
{
    bool any = false;
    // Single selection cannot hold a column, so it is reduced to one cell, in the row at the top
    // of the view and not in the first row of the tree.
    if (m_singleSelection) {
        any = m_model.clearAll();
        if (Entry* first = m_viewPort->firstVisibleEntry())
            any = m_model.selectCell(first, static_cast<unsigned long>(position)) || any;
    } else
        for (Entry* entry : m_model.visibleEntries())
            any = m_model.selectCell(entry, static_cast<unsigned long>(position)) || any;
    changed(any);
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::deselectColumnStep(int position)
{
    bool any = false;
    for (Entry* entry : m_model.visibleEntries())
        any = m_model.deselectCell(entry, static_cast<unsigned long>(position)) || any;
    changed(any);
}

bool TreeCtrlImp::ensureFocus()
{
    // True means that the focus was created by this call. The move methods then stop, so the first
    // key press brings the focus into the view and a later one moves it.
    if (m_focus)
        return false;
    Entry* first = m_viewPort->entryAtLine(m_viewPort->firstVisibleLine());
    if (!first)
        return false;
    setFocusPair(first, m_hasColumns ? std::max(m_focusColumn, 0) : 0, true);
    // The new focus row is also added to the selection, although the moves themselves select
    // nothing.
    changed(m_model.selectEntry(first));
    m_viewPort->requestRepaint(-1);
    return true;
}

// ---- deferred mouse actions

void TreeCtrlImp::MouseAction::reset()
{
    row = nullptr;
    column = -1;
    kind = RowAction;
    // Clearing pending is what disarms the action: both run methods return at once without it.
    pending = toggle = exclusive = false;
}

void TreeCtrlImp::runActionOwnForm(const MouseAction& action)
{
    switch (action.kind) {
    case RowAction:
        if (action.toggle)
            toggleRow(action.row);
        else
            selectRowStep(action.row, true, false);
        break;
    case ColumnAction:
        // The toggle removes the column only when each visible cell in it is selected. A partly
        // selected column is completed instead.
        if (action.toggle && m_model.allVisibleSelectedInColumn(static_cast<unsigned long>(action.column)))
            deselectColumnStep(action.column);
        else
            selectColumnStep(action.column);
        break;
    case CellAction:
        if (action.toggle)
            toggleCell(action.row, action.column);
        else
            selectCellStep(action.row, action.column, true, false);
        break;
    default:
        // Any other kind means the whole tree, with the same rule: clear when all is selected,
        // otherwise complete.
        if (action.toggle && m_model.allVisibleSelected())
            changed(m_model.clearAll());
        else
            selectAll();
    }
}

void TreeCtrlImp::runActionWithControl(MouseAction& action)
{
    if (!action.pending)
        return;
    // Only toggle alters the outcome here, because without it runActionOwnForm makes the same
    // calls as the switch below. An exclusive action does not drop the rest of the selection on
    // this path, unlike in runActionExactly.
    if (action.toggle || action.exclusive)
        runActionOwnForm(action);
    else
        switch (action.kind) {
        case RowAction:
            selectRowStep(action.row, true, false);
            break;
        case ColumnAction:
            selectColumnStep(action.column);
            break;
        case CellAction:
            selectCellStep(action.row, action.column, true, false);
            break;
        default:
            selectAll();
        }
    // Resetting makes a prepared action run once at most.
    action.reset();
}

void TreeCtrlImp::runActionExactly(MouseAction& action)
{
    if (!action.pending)
        return;
    if (action.exclusive) {
        // Clearing first means a toggled row or cell is found unselected and becomes selected. The
        // clearing is not known to runActionOwnForm, so selectionChanged is called here without a
        // condition.
        m_model.clearAll();
        runActionOwnForm(action);
        selectionChanged();
    } else {
        bool any = false;
        // The target widens as arguments are left out: row and column give a cell, a row with
        // NoColumn the row, no row with a column the column, and neither gives everything. The old
        // selection is replaced in one call, so choosing what is already selected alone need not
        // report a change.
        switch (action.kind) {
        case RowAction:
            any = m_model.selectOnly(action.row, NoColumn);
            break;
        case ColumnAction:
            any = m_model.selectOnly(nullptr, static_cast<unsigned long>(action.column));
            break;
        case CellAction:
            any = m_model.selectOnly(action.row, static_cast<unsigned long>(action.column));
            break;
        default:
            any = m_model.selectOnly(nullptr, NoColumn);
        }
        changed(any);
    }
    action.reset();
}

void TreeCtrlImp::prepareAction(MouseAction& action, Entry* row, int column, int kind, bool toggle, bool exclusive)
{
    // Nothing is selected yet: the action waits for one of the run methods and replaces whatever
    // was waiting in the same slot. The row is held as a plain pointer, which forgetRow clears
    // when the row goes.
    action.row = row;
    action.column = column;
    action.kind = kind;
    action.pending = true;
    action.toggle = toggle;
    action.exclusive = exclusive;
}

// ---- operations

void TreeCtrlImp::selectEntry(Object object, bool addToSelection, bool repaint)
{
    selectRowStep(m_model.findEntry(object), addToSelection, repaint);
}

void TreeCtrlImp::setEntrySelection(Object object, bool select, bool addToSelection, bool ensureVisible_,
                                    bool setFocus_, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry)
        return;
    if (ensureVisible_)
        ensureVisible(object);
    bool any = false;
    if (select && m_singleSelection)
        any = m_model.clearAll();
    // Deselecting touches this row alone and ignores addToSelection. Selecting without
    // addToSelection empties the selection first.
    if (!select)
        any = m_model.deselectEntry(entry, false) || any;
    else {
        if (!addToSelection)
            any = m_model.clearAll() || any;
        any = m_model.selectEntry(entry) || any;
    }
    changed(any);
    if (setFocus_)
        setFocusPair(entry, m_hasColumns ? firstVisibleColumn() : 0, true);
    requestRepaint(repaint);
}

void TreeCtrlImp::deselectEntry(Object object, bool withChildren, bool repaint)
{
    if (Entry* entry = m_model.findEntry(object)) {
        changed(m_model.deselectEntry(entry, withChildren));
        requestRepaint(repaint);
    }
}

bool TreeCtrlImp::isEntrySelected(Object object)
{
    Entry* entry = m_model.findEntry(object);
    return entry && m_model.isEntryFullySelected(entry);
}

bool TreeCtrlImp::isEntryPartlySelected(Object object)
{
    Entry* entry = m_model.findEntry(object);
    return entry && m_model.isEntrySelected(entry);
}

void TreeCtrlImp::selectCell(Object object, unsigned long column, bool addToSelection, bool repaint)
{
    // The column is taken as a position here, without the identifier lookup that selectColumn
    // makes.
    selectCellStep(m_model.findEntry(object), static_cast<int>(column), addToSelection, repaint);
}

void TreeCtrlImp::setCellSelection(Object object, unsigned long column, bool select, bool addToSelection,
                                   bool ensureVisible_, bool setFocus_, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry || !m_hasColumns)
        return;
    if (ensureVisible_) {
        ensureVisible(object);
        ensureColumnVisible(static_cast<int>(column)); // the same number, as an identifier
    }
    bool any = false;
    if (m_singleSelection && select)
        any = m_model.clearAll();
    // Read after the clearing above. Read earlier, a cell that was selected and has just been
    // cleared would still count as selected, and the adding branch below would leave it out.
    bool selected = m_model.isCellSelected(entry, column);
    // Without select, the cell is deselected whatever addToSelection says. With select,
    // addToSelection decides between replacing the selection and adding to it.
    if (!addToSelection && !select) {
        if (selected)
            any = m_model.deselectCell(entry, column) || any;
    } else if (!addToSelection) {
        any = m_model.clearAll() || any;
        any = m_model.selectCell(entry, column) || any;
    } else if (select) {
        if (!selected)
            any = m_model.selectCell(entry, column) || any;
    } else if (selected)
        any = m_model.deselectCell(entry, column) || any;
    changed(any);
    if (setFocus_)
        setFocusPair(entry, static_cast<int>(column), true);
    requestRepaint(repaint);
}

void TreeCtrlImp::deselectCell(Object object, unsigned long column, bool repaint)
{
    if (Entry* entry = m_model.findEntry(object)) {
        changed(m_model.deselectCell(entry, column));
        requestRepaint(repaint);
    }
}

bool TreeCtrlImp::isCellSelected(Object object, unsigned long column)
{
    Entry* entry = m_model.findEntry(object);
    return entry && m_model.isCellSelected(entry, column);
}

void TreeCtrlImp::selectColumn(int column)
{
    // Without columns the identifier is ignored and position 0 stands for the row. A negative
    // index selects nothing.
    int position = m_hasColumns ? getColumnIndex(column) : 0;
    if (position >= 0)
        selectColumnStep(position);
}

void TreeCtrlImp::selectAll()
{
    bool any = false;
    // Single selection settles for the first row of the tree, or for its first cell when there are
    // columns.
    if (m_singleSelection) {
        if (Entry* first = m_model.firstVisible()) {
            any = m_model.clearAll();
            any = (m_hasColumns ? m_model.selectCell(first, 0) : m_model.selectEntry(first)) || any;
        }
    } else
        for (Entry* entry : m_model.visibleEntries())
            any = m_model.selectEntry(entry) || any;
    changed(any);
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::clearSelection(bool repaint)
{
    changed(m_model.clearAll());
    requestRepaint(repaint);
}

bool TreeCtrlImp::hasSelection() { return m_model.selectedCount() != 0; }

void TreeCtrlImp::setSingleSelection(bool single)
{
    m_singleSelection = single;
    if (!single)
        return;
    bool several = m_model.selectedCount() > 1;
    // One selected row can still hold several cells: with cells 0 and 2 selected the set has two
    // columns, which is more than single selection allows. The whole selection is then dropped
    // instead of picking one cell to keep.
    if (!several && m_model.selectedCount() == 1 && m_hasColumns)
        several = m_model.selection().begin()->second->columns.size() > 1;
    if (several) {
        changed(m_model.clearAll());
        m_viewPort->requestRepaint(-1);
    }
}

bool TreeCtrlImp::isSingleSelection() { return m_singleSelection; }

unsigned TreeCtrlImp::getSelectedCount() { return m_model.selectedCount(); }

void TreeCtrlImp::getSelection(std::list<ztk::auto_ptr<ExternalSelPair>>& selection)
{
    selection.clear();
    // Walking the visible rows gives the result in display order.
    for (Entry* entry : m_model.visibleEntries()) {
        if (!m_model.isEntrySelected(entry))
            continue;
        ztk::auto_ptr<ExternalSelPair> pair(new ExternalSelPair(entry->getObject()));
        // The model stores positions, the caller gets identifiers. Without columns the list of the
        // pair stays empty.
        if (m_hasColumns)
            for (unsigned long position : m_model.selection().at(entry)->columns)
                pair->columns.push_back(getColumnId(static_cast<int>(position)));
        selection.push_back(pair);
    }
}

void TreeCtrlImp::setSelectionVisible(bool visible) { m_viewPort->setSelectionVisible(visible); }

void TreeCtrlImp::setFullRowSelection(bool on) { m_model.setFullRowSelection(on); }

bool TreeCtrlImp::isFullRowSelection() { return m_model.isFullRowSelection(); }

// ---- keyboard focus moves without selection

Entry* TreeCtrlImp::rowForMove(FocusMove move)
{
    Entry* focus = m_focus;
    // Counts whole lines, and at least one, so that a page move can advance in a very low window.
    int pageLines = std::max(1, static_cast<int>(std::floor(m_viewPort->visibleLineCount())));
    switch (move) {
    case MoveUp: {
        Entry* previous = m_model.previousVisible(focus);
        return previous ? previous : focus;
    }
    case MoveDown: {
        Entry* next = m_model.nextVisible(focus);
        return next ? next : focus;
    }
    case MoveHome:
        return m_model.firstVisible();
    case MoveEnd:
        return m_model.lastVisible();
    case MovePageUp: {
        Entry* walk = focus;
        // Adds up the lines of the rows passed and stops before exceeding a page. With a page of
        // 10, one-line rows move 10 rows up, and three-line rows move 3, as a fourth would make 12
        // lines.
        for (int lines = 0; lines < pageLines; ) {
            Entry* previous = m_model.previousVisible(walk);
            if (!previous)
                break;
            lines += m_viewPort->entryLineCount(previous);
            if (lines > pageLines)
                break;
            walk = previous;
        }
        return walk;
    }
    default: {
        Entry* walk = focus;
        // The focus row's own lines are counted, hence the limit of one more than a page. With a
        // page of 10 and one-line rows the sum runs from 1 to 11, which is 10 rows down, the same
        // as for page up.
        for (int lines = m_viewPort->entryLineCount(walk); lines < pageLines + 1;) {
            Entry* next = m_model.nextVisible(walk);
            if (!next)
                break;
            lines += m_viewPort->entryLineCount(next);
            if (lines > pageLines + 1)
                break;
            walk = next;
        }
        return walk;
    }
    }
}

void TreeCtrlImp::scrollRowOnPage(Entry* entry)
{
    if (!entry || m_viewPort->isLineVisible(entry))
        return;
    int first = m_viewPort->entryFirstLine(entry);
    if (first < m_viewPort->firstVisibleLine())
        m_viewPort->scrollToLine(first, true);
    else {
        int page = std::max(1, static_cast<int>(std::floor(m_viewPort->visibleLineCount())));
        m_viewPort->scrollToLine(std::max(0, first + m_viewPort->entryLineCount(entry) - page), true);
    }
}

bool TreeCtrlImp::moveFocusRow(FocusMove move)
{
    if (ensureFocus())
        return true;
    // Still no focus after ensureFocus means there was no row to give it to.
    if (!m_focus)
        return false;
    Entry* target = rowForMove(move);
    int column = columnForRow(target, m_focusColumn);
    // The anchor follows the focus and is set first, so a controller called from setFocusPair
    // already finds both on the new row.
    setAnchor(target, column);
    setFocusPair(target, column, true);
    scrollRowOnPage(target);
    m_viewPort->requestRepaint(-1);
    return true;
}

bool TreeCtrlImp::moveFocusColumn(int step)
{
    if (ensureFocus())
        return true;
    if (!m_focus || !m_hasColumns)
        return false;
    int column = m_focusColumn + step;
    // At either edge the key counts as handled without a move: with three columns, a step right
    // from 2 gives 3 and stops here. A whole row has nothing further right, but steps to the left
    // stay allowed.
    if (column < 0 || column >= getColumnCount() || (step > 0 && m_focus->isWholeRow()))
        return true;
    setAnchor(m_focus, column);
    setFocusPair(m_focus, column, true);
    m_viewPort->ensureColumnVisible(column);
    m_viewPort->requestRepaint(-1);
    return true;
}

bool TreeCtrlImp::moveFocusLeft() { return moveFocusColumn(-1); }
bool TreeCtrlImp::moveFocusRight() { return moveFocusColumn(1); }
bool TreeCtrlImp::moveFocusUp() { return moveFocusRow(MoveUp); }
bool TreeCtrlImp::moveFocusDown() { return moveFocusRow(MoveDown); }
bool TreeCtrlImp::moveFocusHome() { return moveFocusRow(MoveHome); }
bool TreeCtrlImp::moveFocusEnd() { return moveFocusRow(MoveEnd); }
bool TreeCtrlImp::moveFocusPageUp() { return moveFocusRow(MovePageUp); }
bool TreeCtrlImp::moveFocusPageDown() { return moveFocusRow(MovePageDown); }

} // namespace Zfw::Ctrl
