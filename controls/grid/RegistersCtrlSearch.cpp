// Search and filter of the grid as the user types: the search selects the first register row
// (or register block) whose text begins with the typed text; the filter hides the rows and
// groups that do not contain it. Case is ignored; "Value" and "SavedValue" are never compared.
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

namespace KavrelCtrls {

namespace {

using Object = Zfw::Ctrl::Object;

ztk::string upper(ztk::string text)
{
    text.to_upper();
    return text;
}

// A text shorter than the prefix does not match, as compare then sees only the characters that
// exist.
bool beginsWith(const ztk::string& text, const ztk::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool contains(const ztk::string& text, const ztk::string& part)
{
    return text.find(part) != ztk::string::npos;
}

// Stops at the first column whose text matches. The texts are put in upper case here, so the match
// function must compare with text that is already in upper case.
template <class Match>
bool anyPropertyMatches(const RegisterEntry& row, const RegistersCtrl::Names& columns, Match match)
{
    Register::Texts texts;
    row.getRegister()->getPropertyValues(columns, texts);
    for (const ztk::string& text : texts)
        if (match(upper(text)))
            return true;
    return false;
}

} // namespace

RegistersCtrl::Names RegistersCtrl::searchedColumns() const
{
    Names names;
    for (const ztk::auto_ptr<ColumnHeader>& header : getHeaders())
        if (header->name != "Value" && header->name != "SavedValue")
            names.push_back(header->name);
    return names;
}

// Moves the selection, scroll position and cell focus to m_lastClicked, so callers set that member
// first. The old selection is cleared beforehand, which leaves just the one row selected.
void RegistersCtrl::selectLastClicked()
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    tree.clearSelection(true);
    tree.ensureVisible(m_lastClicked);
    tree.selectEntry(m_lastClicked, false, true);
    tree.setFocusCell(m_lastClicked, 0, true);
}

void RegistersCtrl::on_edit_search(ztk::string text, bool expandedOnly)
{
    CWaitCursor wait;
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    if (text.empty()) {
        tree.clearSelection(true);
        return;
    }
    Row found;
    ztk::auto_ptr<RegisterEntryGroup> group;
    search(text, searchedColumns(), found, group, expandedOnly);
    // The match may lie in a closed group. It is opened before the selection is moved, and the
    // flag is set so that updateExpanded opens it again after a reload.
    if (found && group && !tree.isEntryOpen(Object(group)) && isGroupKind(group->getEntryType())) {
        group->expanded(true);
        tree.openEntry(Object(group), true);
    }
    m_lastClicked = Object(found);
    selectLastClicked();
}

// Takes the first match, walking the groups in collection order. With expandedOnly, closed groups
// are skipped before the load, so their blocks stay unloaded; otherwise each unloaded block on the
// way is loaded. The output arguments change only when the result is true.
bool RegistersCtrl::search(const ztk::string& typed, const Names& columns, Row& row,
                           ztk::auto_ptr<RegisterEntryGroup>& group, bool expandedOnly)
{
    const ztk::string text = upper(typed);
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    for (const ztk::auto_ptr<RegisterEntryGroup>& candidate : getCollection().getGroups()) {
        if (candidate->hidden())
            continue;
        if (expandedOnly && !tree.isEntryOpen(Object(candidate)))
            continue;
        if (candidate->getEntryType() == registerBlockEntry && !candidate->isRegisterBlockLoaded()) {
            candidate->loadRegisterBlock();
            tree.updateEntry(Object(candidate), 1);
        }
        Rows rows;
        candidate->get_registers(rows, true, false);
        for (const Row& entry : rows) {
            if (entry->hidden())
                continue;
            if (anyPropertyMatches(*entry, columns, [&](const ztk::string& value) { return beginsWith(value, text); })) {
                row = entry;
                group = candidate;
                return true;
            }
        }
    }
    return false;
}

void RegistersCtrl::on_edit_search_cat(ztk::string typed)
{
    CWaitCursor wait;
    const ztk::string text = upper(typed);
    ztk::auto_ptr<RegisterEntryGroup> found;
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : getCollection().getGroups())
        if (!group->hidden() && group->getEntryType() == registerBlockEntry && beginsWith(upper(group->get_name()), text)) {
            found = group;
            break;
        }
    m_lastClicked = Object(found);
    selectLastClicked();
}

// Sorting stays on only if it was on and the caller wants to keep it. The reload comes last, so
// that the tree asks for its rows again and picks up the new hidden flags.
void RegistersCtrl::resortAndRebuild(bool keepSorting)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    bool descending = false;
    int column = 0;
    const bool sorted = tree.getSortColumn(descending, column);
    tree.setSortColumn(keepSorting && sorted, descending, column);
    tree.sort();
    tree.reload();
}

// The order matters: the filter sets the hidden flags, the rebuild reads them, and only then can
// the groups and rows that were open be opened again.
void RegistersCtrl::on_edit_filter(ztk::string text, bool expandedOnly)
{
    CWaitCursor wait;
    filter(text, searchedColumns(), expandedOnly);
    m_filterActive = !text.empty();
    resortAndRebuild(true);
    updateExpanded();
}

// Sets the hidden flags and leaves the redraw to the caller. Typing "tim" keeps a row with the
// text "Timer1", since "TIMER1" contains "TIM". An empty text shows every row and group again.
void RegistersCtrl::filter(const ztk::string& typed, const Names& columns, bool expandedOnly)
{
    const ztk::string text = upper(typed);
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : getCollection().getGroups()) {
        if (group->getEntryType() == registerBlockEntry && !group->isRegisterBlockLoaded()) {
            group->loadRegisterBlock();
            tree.updateEntry(Object(group), 1);
        }
        const bool closed = !tree.isEntryOpen(Object(group));
        Rows rows;
        group->get_registers(rows, true, false);
        for (const Row& row : rows) {
            if (text.empty())
                row->hidden(false);
            else if (expandedOnly && closed)
                row->hidden(true);
            else
                row->hidden(!anyPropertyMatches(*row, columns, [&](const ztk::string& value) { return contains(value, text); }));
        }
        // Has to follow the row loop, because it depends on the flags just set there. With
        // expandedOnly, a closed group has had all its rows hidden and so disappears as well.
        group->hidden(!text.empty() && !group->hasVisibleRegisters());
    }
}

// Compares group names only and leaves the rows' own hidden flags as they are. Unlike the row
// filter, it also drops the current sorting.
void RegistersCtrl::on_edit_filter_cat(ztk::string typed)
{
    CWaitCursor wait;
    const ztk::string text = upper(typed);
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : getCollection().getGroups())
        group->hidden(!text.empty() && !contains(upper(group->get_name()), text));
    m_filterActive = !text.empty();
    resortAndRebuild(false);
    updateExpanded();
}

// Opens again what the rows remember as expanded. Groups go first, because a register row may be
// in the tree only once its group is open, and containsEntry would skip it before that.
void RegistersCtrl::updateExpanded()
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    const RegisterEntryCollection::Groups& groups = getCollection().getGroups();
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : groups)
        if (!group->hidden() && group->expanded() && tree.containsEntry(Object(group)))
            tree.openEntry(Object(group), true);
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : groups) {
        Rows rows;
        group->get_registers(rows, true, false);
        for (const Row& row : rows)
            if (!row->hidden() && row->expanded() && tree.containsEntry(Object(row)))
                tree.openEntry(Object(row), true);
    }
}

void RegistersCtrl::reloadKeepingOpen()
{
    getTreeCtrl().reload();
    updateExpanded();
}

} // namespace KavrelCtrls
