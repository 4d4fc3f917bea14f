// The grid's rows: what the tree control shows under each row, open state, registers added and
// deleted at a point, the rows that belong together, redraws and the selection queries.
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

#include "editors/BitFieldsHandler.h"

#include <cmn/Log.h>
#include <ztk/exception.h>

#include <algorithm>

namespace KavrelCtrls {

namespace {

using Object = Zfw::Ctrl::Object;

// Returns an empty pointer for any other kind of row, so callers can test and use the result in
// one condition. The kind is checked first because static_cast does not verify the type.
ztk::auto_ptr<RegisterEntry> asRegisterRow(const Object& row)
{
    if (kindOf(row) != registerEntry)
        return {};
    return ztk::auto_ptr<RegisterEntry>(static_cast<RegisterEntry*>(row.get()));
}

// Accepts register blocks as well as plain groups. Callers that want plain groups only must
// compare the kind with registerGroupEntry themselves.
ztk::auto_ptr<RegisterEntryGroup> asGroup(const Object& row)
{
    if (!isGroupKind(kindOf(row)))
        return {};
    return ztk::auto_ptr<RegisterEntryGroup>(static_cast<RegisterEntryGroup*>(row.get()));
}

int imageOf(unsigned long kind)
{
    switch (kind) {
    case registerEntry:
        return 0;
    case registerGroupEntry:
    case registerBlockEntry:
        return 1;
    default:
        return -1; // information rows show no picture
    }
}

} // namespace

// ---- what the tree control asks ----

void RegistersCtrl::onGetMainEntryParameters(Object row, Zfw::Ctrl::EntryQueryFlag query,
                                             Zfw::Ctrl::MainEntryParameters& params)
{
    if (!row) {
        if (query & Zfw::Ctrl::EntryQueryChildren)
            childrenOf(row, params.children);
        return;
    }
    auto* entry = dynamic_cast<RegisterEntryBase*>(row.get());
    if (!entry)
        return;
    const unsigned long kind = entry->getEntryType();
    if (query & Zfw::Ctrl::EntryQueryAppearance) {
        // Groups and information rows span the full width; register rows are split into columns.
        params.wholeRow = kind != registerEntry;
        params.imageWithChildren = params.imageWithoutChildren = imageOf(kind);
    }
    if (query & Zfw::Ctrl::EntryQueryCheck)
        params.checkBoxChecked = false;
    if (query & Zfw::Ctrl::EntryQueryCheckGrayed)
        params.checkBoxGrayed = false;
    if (query & Zfw::Ctrl::EntryQueryChildCount) {
        // For a register the count only says whether there is something to open: one with eight
        // sub-registers also reports 1.
        if (kind == registerEntry)
            params.childCount = static_cast<RegisterEntry*>(entry)->hasSubRegisters() ? 1 : 0;
        else if (kind == registerGroupEntry)
            params.childCount = static_cast<unsigned long>(static_cast<RegisterEntryGroup*>(entry)->getNumberOfVisibleRegisters());
        else if (kind == registerBlockEntry)
            params.childCount = 1;
        else
            params.childCount = 0;
    }
    if ((query & Zfw::Ctrl::EntryQueryChildren) && kind != registerInfoEntry)
        childrenOf(row, params.children);
}

// Builds the next level below a row, or the top level for an empty row. Hidden flags set by the
// filter take effect here, so a change to them shows only after the tree has asked for its
// children again.
void RegistersCtrl::childrenOf(const Object& row, std::list<Object>& children)
{
    if (!row) {
        RegisterEntryCollection& collection = getCollection();
        if (isShowCategories()) {
            for (const ztk::auto_ptr<RegisterEntryGroup>& group : collection.getGroups()) {
                if (!group || group->hidden())
                    continue;
                // A block that is not loaded has no registers to judge by, so it is listed
                // regardless; hiding it would leave no row through which to open and load it.
                const bool shown = group->getEntryType() == registerBlockEntry && !group->isRegisterBlockLoaded()
                                       ? true
                                       : group->hasVisibleRegisters();
                if (shown)
                    children.push_back(Object(group));
            }
        } else {
            Rows top;
            collection.getTopLevelRegisterEntries(top, false);
            for (const Row& entry : top)
                if (!entry->hidden())
                    children.push_back(Object(entry));
        }
        // An empty top level gets one information row in place of a blank grid. If three groups
        // exist but none is shown it holds noRegistersText; with no groups at all it holds
        // emptyListText.
        if (children.empty())
            children.push_back(Object(new RegisterEntryInfo(collection.getGroupsNum() > 0 ? noRegistersText
                                                                                         : emptyListText)));
        return;
    }
    if (Row entry = asRegisterRow(row)) {
        for (const Row& field : entry->getSubRegisters()) {
            bindHandler(field);
            children.push_back(Object(field));
        }
        return;
    }
    if (ztk::auto_ptr<RegisterEntryGroup> group = asGroup(row)) {
        if (group->getEntryType() == registerBlockEntry) {
            CWaitCursor wait;
            // Loading is put off until here, the point where the block's rows are really needed.
            group->loadRegisterBlock();
        }
        Rows rows;
        group->get_registers(rows, false, false);
        for (const Row& entry : rows) {
            bindHandler(entry);
            if (!entry->hidden())
                children.push_back(Object(entry));
        }
    }
}

// Ties a row's cell handler to this control, its window and the row, before the row is handed to
// the tree. Rows without a handler are left as they are.
void RegistersCtrl::bindHandler(const Row& row)
{
    ztk::auto_ptr<RegisterEntryHandler> handler = row->getCellHandler();
    if (!handler)
        return;
    handler->setParent(getTreeCtrl().getWnd());
    handler->setControl(this);
    handler->setRow(Object(row));
}

// Copies the open state into the row object, where it outlives a reload of the tree.
// updateExpanded reads it to reopen rows, and onHeaderClicked reads it to find the open groups.
void RegistersCtrl::onOpenChanged(Object row, bool open)
{
    auto* entry = dynamic_cast<RegisterEntryBase*>(row.get());
    if (!entry)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
    entry->expanded(open);
}

// ---- adding and deleting ----

void RegistersCtrl::addRegisters(const Registers& registers, CPoint point)
{
    try {
        add_registers(registers, point);
    } catch (...) {
        // Registers filed before the failure stay: the host must still learn of them.
    }
    markModified(true);
    reloadKeepingOpen();
}

// Turns the drop point into a position and a group. A register row gives both, a plain group gives
// only the group, and anything else falls back to the last group in the collection.
void RegistersCtrl::add_registers(const Registers& registers, CPoint point)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    Object hit;
    int column = 0;
    tree.hitTest(point.x, point.y, hit, column);
    Row position;
    ztk::auto_ptr<RegisterEntryGroup> group;
    if (Row entry = asRegisterRow(hit)) {
        position = entry;
        group = findParentGroup(entry);
    } else if (kindOf(hit) == registerGroupEntry) {
        group = asGroup(hit);
    } else if (!getCollection().getGroups().empty()) {
        group = getCollection().getGroups().back();
        // When that last group is closed and has registers, its first register becomes the
        // position. If it is open, empty or not in the tree, no position is given.
        if (!group->is_registers_empty() && tree.containsEntry(Object(group)) && !tree.isEntryOpen(Object(group)))
            position = group->get_first_register();
    }
    // Without a group, as when the collection has none, an empty name is passed and addRegister
    // has to settle where the register goes.
    add_registers(registers, position, group ? group->get_name() : ztk::string());
}

void RegistersCtrl::add_registers(const Registers& registers, const Row& position, const ztk::string& groupName)
{
    for (const ztk::auto_ptr<Register>& reg : registers)
        getCollection().addRegister(reg, position, groupName);
}

void RegistersCtrl::deleteRegisterEntries(const Rows& rows)
{
    try {
        // The registers are gathered before the first removal, so the removal loop works from its
        // own list and not from the rows it is taking away.
        Registers registers;
        for (const Row& row : rows)
            registers.push_back(row->getRegister());
        delete_registers(registers);
    } catch (...) {
        // Registers removed before the failure are gone: the host must still learn of it.
    }
    markModified(true);
    getTreeCtrl().reload();
}

void RegistersCtrl::delete_registers(const Registers& registers)
{
    for (const ztk::auto_ptr<Register>& reg : registers)
        getCollection().removeRegister(reg);
}

// ---- rows that belong together ----

ztk::auto_ptr<RegisterEntryGroup> RegistersCtrl::findParentGroup(const Row& row) const
{
    if (!row)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator*");
    Object current(row);
    Object parent;
    while (getTreeCtrl().getParent(current, parent) && parent) {
        if (ztk::auto_ptr<RegisterEntryGroup> group = asGroup(parent))
            return group;
        current = parent;
        // Cleared so that the loop condition tests only what the next getParent call fills in, not
        // the parent of the previous round.
        parent = Object();
    }
    return {};
}

// Empty when the row has no parent or the parent is a group, which is what ends the climbing loops
// in the methods below.
RegistersCtrl::Row RegistersCtrl::parentRegisterRow(const Object& row) const
{
    Object parent;
    if (!getTreeCtrl().getParent(row, parent))
        return {};
    return asRegisterRow(parent);
}

// Appends to the list without clearing it and does not add the row itself, so the caller puts that
// in first. Ancestors come nearest first, then descendants depth first. Siblings are left out: for
// a sub-register F1 of P, P is added but F2 is not.
void RegistersCtrl::appendDependentRegisterEntries(const Row& row, bool withAncestors, Rows& out) const
{
    if (withAncestors)
        for (Row parent = parentRegisterRow(Object(row)); parent; parent = parentRegisterRow(Object(parent)))
            out.push_back(parent);
    std::list<Object> children;
    getTreeCtrl().getChildren(Object(row), children);
    for (const Object& child : children)
        if (Row entry = asRegisterRow(child)) {
            out.push_back(entry);
            // Passes false because the ancestors are already in the list; with true, each child
            // would add its parents again.
            appendDependentRegisterEntries(entry, false, out);
        }
}

// Widens each row to its whole register tree: it climbs to the topmost register and takes
// everything below. Given F1 and F2, both under P, the result is P, F1, F2 with no repeats,
// because the visited set is shared by all input rows.
void RegistersCtrl::getDependents(const Rows& rows, Rows& out)
{
    out.clear();
    std::set<RegisterEntry*> visited;
    for (const Row& row : rows) {
        Row start = row;
        for (Row parent = parentRegisterRow(Object(start)); parent; parent = parentRegisterRow(Object(start)))
            start = parent;
        appendTree(start, visited, out);
    }
}

// Adds a row before its children, so parents precede their sub-registers. A row that was already
// visited is not added again, though its children are still walked.
void RegistersCtrl::appendTree(const Row& row, std::set<RegisterEntry*>& visited, Rows& out)
{
    if (visited.insert(row.get()).second)
        out.push_back(row);
    std::list<Object> children;
    getTreeCtrl().getChildren(Object(row), children);
    for (const Object& child : children)
        if (Row entry = asRegisterRow(child))
            appendTree(entry, visited, out);
}

namespace {

// Opens or closes every group the tree holds, between the log's START and END lines.
void openGroups(RegistersCtrl& control, bool open, const wchar_t* start, const wchar_t* end)
{
    cmn::Log(start);
    {
        CWaitCursor wait;
        Zfw::Ctrl::TreeCtrl& tree = control.getTreeCtrl();
        if (control.isValid())
            for (const ztk::auto_ptr<RegisterEntryGroup>& group : control.getCollection().getGroups()) {
                // The collection also holds groups the tree does not show, such as those hidden by
                // the filter; there is no entry to open or close for them.
                if (!tree.containsEntry(Object(group)))
                    continue;
                if (open)
                    tree.openEntry(Object(group), true);
                else
                    tree.closeEntry(Object(group), true);
            }
    }
    cmn::Log(end);
}

} // namespace

void RegistersCtrl::expandGroups()
{
    openGroups(*this, true, L"RegistersCtrl::expandGroups START", L"RegistersCtrl::expandGroups END");
}

void RegistersCtrl::collapseGroups()
{
    openGroups(*this, false, L"RegistersCtrl::collapseGroups START", L"RegistersCtrl::collapseGroups END");
}

// ---- redraws ----

void RegistersCtrl::refreshRegisters(const Rows& rows)
{
    std::vector<Row> ordered;
    std::set<RegisterEntry*> seen;
    auto join = [&](const Row& row) {
        if (seen.insert(row.get()).second)
            ordered.push_back(row);
    };
    for (const Row& input : rows) {
        Row row = input;
        if (row->getRegister()->getDatabaseProperty("ObjectType", ztk::string()) != "Bitfield") {
            join(row);
        } else if (Row parent = parentRegisterRow(Object(row))) {
            join(parent);
            // From here on the parent takes the field's place, so the loop below adds the field's
            // siblings too.
            row = parent;
        }
        for (const Row& field : row->getSubRegisters())
            join(field);
    }
    for (const Row& row : ordered)
        getTreeCtrl().updateEntry(Object(row), 1);
}

// ---- selection ----

unsigned long RegistersCtrl::getEntryType(CPoint point) const
{
    try {
        Object hit;
        int column = 0;
        getTreeCtrl().hitTest(point.x, point.y, hit, column);
        return kindOf(hit);
    } catch (...) {
        return 0;
    }
}

unsigned long RegistersCtrl::geSelectionSize() const
{
    return getTreeCtrl().getSelectedCount();
}

// With groups included, a register can be reached twice, once by itself and once through its
// selected group. The set keeps it single, so stepping such a selection changes the register once
// and not twice.
void RegistersCtrl::getSelectedRegisterEntries(Rows& out, bool withGroups) const
{
    out.clear();
    std::list<ztk::auto_ptr<Zfw::Ctrl::TreeCtrl::ExternalSelPair>> selection;
    getTreeCtrl().getSelection(selection);
    std::set<RegisterEntry*> seen;
    auto append = [&](const Row& row) {
        if (!withGroups || seen.insert(row.get()).second)
            out.push_back(row);
    };
    for (const auto& pair : selection) {
        if (Row entry = asRegisterRow(pair->object)) {
            append(entry);
        } else if (withGroups) {
            if (ztk::auto_ptr<RegisterEntryGroup> group = asGroup(pair->object)) {
                Rows rows;
                group->get_registers(rows, false, false);
                for (const Row& row : rows)
                    append(row);
            }
        }
    }
}

// Keeps the two kinds apart and does not expand a group into its registers. Register blocks and
// information rows end up in neither list.
void RegistersCtrl::getSelectedEntries(Rows& registers, Groups& groups) const
{
    registers.clear();
    groups.clear();
    std::list<ztk::auto_ptr<Zfw::Ctrl::TreeCtrl::ExternalSelPair>> selection;
    getTreeCtrl().getSelection(selection);
    for (const auto& pair : selection) {
        if (Row entry = asRegisterRow(pair->object))
            registers.push_back(entry);
        else if (kindOf(pair->object) == registerGroupEntry)
            groups.push_back(asGroup(pair->object));
    }
}

// True only when exactly one row is selected and it is a plain group; a register block does not
// count. On false the argument is left unchanged.
bool RegistersCtrl::getSelectedGroup(ztk::auto_ptr<RegisterEntryGroup>& group) const
{
    if (getTreeCtrl().getSelectedCount() != 1)
        return false;
    std::list<ztk::auto_ptr<Zfw::Ctrl::TreeCtrl::ExternalSelPair>> selection;
    getTreeCtrl().getSelection(selection);
    if (selection.empty() || kindOf(selection.front()->object) != registerGroupEntry)
        return false;
    group = asGroup(selection.front()->object);
    return true;
}

// Looks at the first selected row only. If that is a group the result is empty, even when
// registers are selected after it.
RegistersCtrl::Row RegistersCtrl::getFirstSelectedRegisterEntry() const
{
    std::list<ztk::auto_ptr<Zfw::Ctrl::TreeCtrl::ExternalSelPair>> selection;
    getTreeCtrl().getSelection(selection);
    if (selection.empty())
        return {};
    return asRegisterRow(selection.front()->object);
}

} // namespace KavrelCtrls
