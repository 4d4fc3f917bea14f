// The grid's menu and toolbar commands: reading and writing all or the selected registers, copying
// the values read into the saved values, categories, selection, views and the numeric base. Each
// command has an update handler, and most a Can predicate holding the same rule.
#include "grid/RegistersCtrl.h"

#include "ControlsIds.h"
#include "Messages.h"

#include <afxres.h>

#include <kcl/Exception.h>

#include <exception>

namespace KavrelCtrls {

namespace {

using Object = Zfw::Ctrl::Object;

// Lets the update handlers below pass on a null command without testing it.
void enable(CCmdUI* command, bool on)
{
    if (command)
        command->Enable(on);
}

} // namespace

// MFC enables a menu item that has a command handler unless an update handler says otherwise, so a
// new command with a condition needs both entries. Two command ids lead to OnArrangeColumns. The
// column and clipboard handlers are defined apart from the other commands, in their own sources.
BEGIN_MESSAGE_MAP(RegistersCtrl, TreeCtrlBase)
    ON_COMMAND(MID_REGISTER_GRID_VIEW, OnGridView)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_GRID_VIEW, OnUpdateGridView)
    ON_COMMAND(MID_REGISTER_NUMERIC_BASE_DEC, OnNumericBaseDec)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_NUMERIC_BASE_DEC, OnUpdateNumericBaseDec)
    ON_COMMAND(MID_REGISTER_NUMERIC_BASE_HEX, OnNumericBaseHex)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_NUMERIC_BASE_HEX, OnUpdateNumericBaseHex)
    ON_COMMAND(MID_REGISTER_CUSTOM_VIEW, OnCustomView)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_CUSTOM_VIEW, OnUpdateCustomView)
    ON_COMMAND(MID_REGISTER_READ_ALL, OnReadAll)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_READ_ALL, OnUpdateReadAll)
    ON_COMMAND(MID_REGISTER_WRITE_ALL, OnWriteAll)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_WRITE_ALL, OnUpdateWriteAll)
    ON_COMMAND(MID_REGISTER_READ_SELECTED, OnReadSelected)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_READ_SELECTED, OnUpdateReadSelected)
    ON_COMMAND(MID_REGISTER_WRITE_SELECTED, OnWriteSelected)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_WRITE_SELECTED, OnUpdateWriteSelected)
    ON_COMMAND(MID_REGISTER_SAVE_ALL, OnSaveAll)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_SAVE_ALL, OnUpdateSaveAll)
    ON_COMMAND(MID_REGISTER_SAVE_SELECTED, OnSaveSelected)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_SAVE_SELECTED, OnUpdateSaveSelected)
    ON_COMMAND(MID_REGISTER_EXPAND_ALL_CATEGORIES, OnExpandAllCategories)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_EXPAND_ALL_CATEGORIES, OnUpdateExpandAllCategories)
    ON_COMMAND(MID_REGISTER_COLLAPSE_ALL_CATEGORIES, OnCollapseAllCategories)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_COLLAPSE_ALL_CATEGORIES, OnUpdateCollapseAllCategories)
    ON_COMMAND(MID_REGISTER_SELECT_ALL, OnSelectAll)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_SELECT_ALL, OnUpdateSelectAll)
    ON_COMMAND(MID_REGISTER_DESELECT_ALL, OnDeselectAll)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_DESELECT_ALL, OnUpdateDeselectAll)
    ON_COMMAND(MID_REGISTER_INVERT_SELECTION, OnInvertSelection)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_INVERT_SELECTION, OnUpdateInvertSelection)
    ON_COMMAND(MID_ACTIVE_TASK_CANCEL_CANCEL, OnActiveTaskCancel)
    ON_UPDATE_COMMAND_UI(MID_ACTIVE_TASK_CANCEL_CANCEL, OnUpdateActiveTaskCancel)
    ON_COMMAND(MID_SHOW_REGISTERS_IN_CATEGORY, OnShowAllRegistersInCategory)
    ON_UPDATE_COMMAND_UI(MID_SHOW_REGISTERS_IN_CATEGORY, OnUpdateShowAllRegistersInCategory)
    ON_COMMAND(MID_REGISTER_ARRANGE_COLUMNS, OnArrangeColumns)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_ARRANGE_COLUMNS, OnUpdateArrangeColumns)
    ON_COMMAND(MID_ARRANGE_COLUMNS, OnArrangeColumns)
    ON_UPDATE_COMMAND_UI(MID_ARRANGE_COLUMNS, OnUpdateArrangeColumns)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
    ON_COMMAND(MID_REGISTER_DELETE, OnDelete)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_DELETE, OnUpdateDelete)
END_MESSAGE_MAP()

// ---- predicates ----

bool RegistersCtrl::hasSelection() const
{
    // Counts tree entries, and group rows can be among them, as OnInvertSelection shows. A true
    // result therefore does not prove that a register row itself is selected.
    return getTreeCtrl().getSelectedCount() != 0;
}

bool RegistersCtrl::CanReadAll()
{
    return !isShowCategories();
}

bool RegistersCtrl::CanWriteAll()
{
    // The read-only flag bars writing and saving, while reading the selection depends on the
    // selection alone.
    return !m_readOnly;
}

bool RegistersCtrl::CanReadSelected()
{
    return hasSelection();
}

bool RegistersCtrl::CanWriteSelected()
{
    return !m_readOnly && hasSelection();
}

bool RegistersCtrl::CanSaveAll()
{
    return !m_readOnly;
}

bool RegistersCtrl::CanSaveSelected()
{
    return !m_readOnly && hasSelection();
}

bool RegistersCtrl::CanSelectAll()
{
    return getTreeCtrl().getEntryCount() != 0;
}

bool RegistersCtrl::CanDeselectAll()
{
    return hasSelection();
}

bool RegistersCtrl::CanInvertSelection()
{
    // Inverting needs something selected to start from; with nothing selected, select all serves
    // instead.
    return hasSelection();
}

// ---- reading ----

void RegistersCtrl::OnReadAll()
{
    Rows rows;
    getCollection().getTopLevelRegisterEntries(rows, isShowCategories());
    Rows withFields;
    // getDependents fills a fresh list, and that list, not the top-level rows, is what gets read.
    getDependents(rows, withFields);
    readRegisters(withFields);
}

void RegistersCtrl::OnReadSelected()
{
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    readRegisters(rows);
}

// ---- writing the saved values ----

void RegistersCtrl::writeSavedValues(Rows rows)
{
    // Rows and values run in parallel: values[i] belongs to rows[i] when writeRegisters gets them.
    // The rows come by value, so erasing here leaves the caller's list alone.
    std::vector<unsigned long> values;
    try {
        for (size_t i = 0; i < rows.size();) {
            try {
                values.push_back(rows[i]->getRegister()->getValueInt("SavedValue"));
                ++i;
            } catch (const kcl::EConversion&) {
                // A saved value that does not convert takes its row out, and i stays put because
                // the next row has moved into its place. With A, B, C and a bad B, i is 1 when B
                // goes and then meets C, leaving rows A, C with two values.
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    } catch (const std::exception& error) {
        // Any other failure ends the command before writeRegisters is reached, so nothing is
        // written, not even the rows already converted.
        AfxMessageBox(error.what(), MB_OK);
        return;
    } catch (...) {
        AfxMessageBox("Unknown error.", MB_OK);
        return;
    }
    writeRegisters(rows, values);
}

void RegistersCtrl::OnWriteAll()
{
    Rows rows;
    getCollection().getTopLevelRegisterEntries(rows, isShowCategories());
    writeSavedValues(rows);
}

void RegistersCtrl::OnWriteSelected()
{
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    writeSavedValues(rows);
}

// ---- saving the values read ----

void RegistersCtrl::saveValues(const Rows& rows)
{
    // Set once a row has been stored and reported, so a run that saves nothing neither marks the
    // document modified nor reloads the tree.
    bool changed = false;
    for (const Row& row : rows) {
        // The try block is inside the loop so that one failing register does not stop the others.
        try {
            const ztk::auto_ptr<Register>& reg = row->getRegister();
            // Without a valid value read there is nothing to save, and the earlier saved value
            // stays.
            if (!reg->hasValidValue("Value"))
                continue;
            // Saved values are always stored in hexadecimal, whatever the display base.
            const ztk::string newText = reg->getValueString("Value", true);
            // The old text must be fetched before setValueString replaces it, as updateChange is
            // given both. A register without a valid saved value reports an empty old text.
            const ztk::string oldText =
                reg->hasValidValue("SavedValue") ? reg->getValueString("SavedValue", true) : ztk::string();
            reg->setValueString("SavedValue", newText);
            getCollection().updateChange(row, "SavedValue", oldText, newText);
            changed = true;
        } catch (...) {
            // A value that cannot be converted or stored leaves its register out.
        }
    }
    if (!changed)
        return;
    // Done once after the loop, which spares a reload for each register saved.
    markModified(true);
    getTreeCtrl().reload();
}

void RegistersCtrl::OnSaveAll()
{
    Rows rows;
    getCollection().getTopLevelRegisterEntries(rows, false);
    saveValues(rows);
}

void RegistersCtrl::OnSaveSelected()
{
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    saveValues(rows);
}

// ---- categories and selection ----

void RegistersCtrl::OnExpandAllCategories()
{
    expandGroups();
}

void RegistersCtrl::OnCollapseAllCategories()
{
    collapseGroups();
}

void RegistersCtrl::OnSelectAll()
{
    getTreeCtrl().selectAll();
}

void RegistersCtrl::OnDeselectAll()
{
    getTreeCtrl().clearSelection(true);
}

void RegistersCtrl::OnInvertSelection()
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    Rows rows;
    getCollection().getAllRegisterEntries(rows);
    // Flips the register rows one by one: with A and B selected and C not, C alone ends up
    // selected.
    for (const Row& row : rows) {
        const Object object(row);
        if (tree.isEntrySelected(object))
            tree.deselectEntry(object, false, true);
        else
            tree.selectEntry(object, true, true);
    }
    // Groups are only deselected, never selected, so after inverting the selection consists of
    // register rows.
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : getCollection().getGroups())
        if (tree.isEntrySelected(Object(group)))
            tree.deselectEntry(Object(group), false, true);
}

// ---- views and base ----

void RegistersCtrl::OnGridView()
{
    // Switches the custom view off whatever its state, whereas OnCustomView toggles it, so
    // choosing that command twice returns to the plain cells.
    m_showCustomControl = false;
    getTreeCtrl().reload();
}

void RegistersCtrl::OnCustomView()
{
    m_showCustomControl = !m_showCustomControl;
    addEntryHandlers();
}

void RegistersCtrl::OnNumericBaseDec()
{
    CWaitCursor wait;
    // Affects display alone: saveValues stores hexadecimal text in either base.
    setNumericBase(NumericBaseDec);
}

void RegistersCtrl::OnNumericBaseHex()
{
    setNumericBase(NumericBaseHex);
}

void RegistersCtrl::OnShowAllRegistersInCategory()
{
    showRegistersInCategory();
}

// ---- update handlers ----

void RegistersCtrl::OnUpdateReadAll(CCmdUI* command)
{
    enable(command, true);
}

void RegistersCtrl::OnUpdateWriteAll(CCmdUI* command)
{
    enable(command, CanWriteAll());
}

void RegistersCtrl::OnUpdateReadSelected(CCmdUI* command)
{
    enable(command, CanReadSelected());
}

void RegistersCtrl::OnUpdateWriteSelected(CCmdUI* command)
{
    enable(command, CanWriteSelected());
}

void RegistersCtrl::OnUpdateSaveAll(CCmdUI* command)
{
    enable(command, CanSaveAll());
}

void RegistersCtrl::OnUpdateSaveSelected(CCmdUI* command)
{
    enable(command, CanSaveSelected());
}

void RegistersCtrl::OnUpdateExpandAllCategories(CCmdUI* command)
{
    // Expanding and collapsing make sense only while categories are shown.
    enable(command, isShowCategories());
}

void RegistersCtrl::OnUpdateCollapseAllCategories(CCmdUI* command)
{
    enable(command, isShowCategories());
}

void RegistersCtrl::OnUpdateSelectAll(CCmdUI* command)
{
    enable(command, CanSelectAll());
}

void RegistersCtrl::OnUpdateDeselectAll(CCmdUI* command)
{
    enable(command, CanDeselectAll());
}

void RegistersCtrl::OnUpdateInvertSelection(CCmdUI* command)
{
    enable(command, CanInvertSelection());
}

void RegistersCtrl::OnUpdateGridView(CCmdUI* command)
{
    if (!command)
        return;
    command->Enable(TRUE);
    // The plain view is not given a check mark; which view is active can be seen from the check on
    // the custom view's command.
    command->SetCheck(0);
}

void RegistersCtrl::OnUpdateCustomView(CCmdUI* command)
{
    if (!command)
        return;
    command->Enable(TRUE);
    command->SetCheck(m_showCustomControl ? 1 : 0);
}

void RegistersCtrl::OnUpdateNumericBaseDec(CCmdUI* command)
{
    // The base in use has its command disabled, so of the two base commands the one that would
    // change something is offered.
    enable(command, m_numericBase != NumericBaseDec);
}

void RegistersCtrl::OnUpdateNumericBaseHex(CCmdUI* command)
{
    enable(command, m_numericBase != NumericBaseHex);
}

void RegistersCtrl::OnUpdateShowAllRegistersInCategory(CCmdUI* command)
{
    enable(command, true);
}

} // namespace KavrelCtrls
