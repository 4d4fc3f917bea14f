// The grid's answers to the mouse, the keyboard and the context menu: a click reads the register,
// a header click steps through the sort cycle, a double click opens or closes, the keys read,
// step, edit and delete the selection, and the right button brings up the register or the column
// menu.
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

#include "ControlsIds.h"
#include "Messages.h"
#include "Zfw/Mfc/ResSwitcher.h"

#include <algorithm>
#include <cctype>

namespace KavrelCtrls {

namespace {

using Object = Zfw::Ctrl::Object;

// Ceiling for m_step. From a step of 1, eight key repeats reach it (2, 4, 8 and so on to 256), and
// the clamp in preTranslateMessage then holds it there, so the doubling cannot overflow.
constexpr unsigned long kMaxStep = 256;
// Bit 30 of a WM_KEYDOWN's lParam is set when the key was already down, which tells auto-repeat
// from a first press.
constexpr LPARAM kRepeatBit = 1 << 30;

enum MenuString : UINT { deleteString = 14, cutString = 15, copyString = 16, pasteString = 17 };

// The header-click sort state shared by every grid of the process.
struct HeaderClickState {
    RegistersCtrl::Groups rememberedOpenGroups;
    // The first header click in the process has no earlier set of open groups to compare with, so
    // it stores the current one as the baseline and clears this flag.
    bool firstHeaderClick = true;
};

HeaderClickState& headerClickState()
{
    static HeaderClickState state;
    return state;
}

bool isStepCharacter(WPARAM character)
{
    return character == '+' || character == '-';
}

bool isEditCharacter(WPARAM character)
{
    // isxdigit is defined only for unsigned char values and EOF, so the range test has to come
    // first to keep wide characters out of the call.
    return character < 0x80 && std::isxdigit(static_cast<int>(character)) != 0;
}

CString menuText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

void appendItem(CMenu& menu, UINT command, LPCSTR text, bool enabled)
{
    menu.AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, text);
}

} // namespace

// In 64-bit signed arithmetic, so that stepping below 0 wraps to the maximum.
unsigned long RegistersCtrl::steppedValue(unsigned long value, long long delta, unsigned long minimum,
                                          unsigned long maximum)
{
    // The excess is not carried over the edge. With a range of 0 to 255, 250 + 16 gives 266 and
    // returns 0, not 10; 3 - 16 gives -13 and returns 255.
    const long long stepped = static_cast<long long>(value) + delta;
    if (stepped > static_cast<long long>(maximum))
        return minimum;
    if (stepped < static_cast<long long>(minimum))
        return maximum;
    return static_cast<unsigned long>(stepped);
}

// ---- mouse ----

bool RegistersCtrl::onMouseClicked(Zfw::Ctrl::ENUMButton button, Object row, unsigned long column)
{
    const unsigned long kind = kindOf(row);
    if (kind == registerEntry) {
        const Row entry(static_cast<RegisterEntry*>(row.get()));
        Rows rows{entry};
        // Adds the registers above and below the clicked one to the same read, so that a parent
        // register and its sub-registers do not show values from different reads.
        appendDependentRegisterEntries(entry, true, rows);
        m_taskGroup.queueRead(rows);
    }
    if (kind == registerEntry || isGroupKind(kind)) {
        m_lastClicked = row;
        // Marks only that a group may have been opened or closed. onHeaderClicked compares the
        // actual sets of open groups before it acts on this.
        if (button == Zfw::Ctrl::ButtonLeft)
            m_openStateTouched = true;
        return true;
    }
    if (button != Zfw::Ctrl::ButtonLeft)
        return true;
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    CWnd* window = tree.getWnd();
    POINT cursor = {};
    if (!window || !window->GetSafeHwnd() || !GetCursorPos(&cursor))
        return true;
    // The click hit neither a register nor a group, so it may be on the header. GetCursorPos
    // reports screen coordinates, and the header test is made in client coordinates.
    ScreenToClient(window->GetSafeHwnd(), &cursor);
    const ztk::auto_ptr<ColumnHeader> header = findHeader(column);
    if (tree.isPointInHeader(cursor.x, cursor.y) && header && header->name != "StartBit" && header->name != "EndBit")
        onHeaderClicked(column);
    return true;
}

// A new column starts descending; further clicks on it go to ascending and then switch sorting
// off. The cycle pauses for one click when groups were opened since the remembered state, because
// their rows still need sorting in the current direction. The remembered state is shared by all
// grids, while the touched flag belongs to this one.
void RegistersCtrl::onHeaderClicked(unsigned long column)
{
    HeaderClickState& state = headerClickState();
    Groups open;
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : getCollection().getGroups())
        if (group->expanded())
            open.push_back(group);
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    const int id = static_cast<int>(column);
    bool descending = false;
    int sortColumn = 0;
    if (tree.getSortColumn(descending, sortColumn) && sortColumn == id) {
        bool keep = false;
        if (m_openStateTouched) {
            Groups remembered = state.rememberedOpenGroups;
            Groups now = open;
            // std::includes needs both ranges sorted in the same order. Copies are sorted so that
            // the stored list keeps the collection's order.
            std::sort(remembered.begin(), remembered.end());
            std::sort(now.begin(), now.end());
            // With A and B remembered, B and C open now means C is new, so the direction is kept.
            // Only A open now is a subset: nothing was opened, and the click moves the cycle on.
            keep = !open.empty() && (open.size() > remembered.size() ||
                                     !std::includes(remembered.begin(), remembered.end(), now.begin(), now.end()));
            state.rememberedOpenGroups = open;
            m_openStateTouched = false;
        }
        // Groups opened since the last sort are sorted in the same direction.
        if (keep)
            tree.setSortColumn(true, descending, id);
        else if (descending)
            tree.setSortColumn(true, false, id);
        else
            tree.setSortColumn(false, true, id);
    } else {
        if (state.firstHeaderClick) {
            state.rememberedOpenGroups = open;
            state.firstHeaderClick = false;
        }
        tree.setSortColumn(true, true, id);
    }
    CWaitCursor wait;
    tree.sort();
    // Sorting moves rows, so the last clicked one is scrolled back into view. It is empty until a
    // row is clicked or found by a search.
    if (m_lastClicked)
        tree.ensureVisible(m_lastClicked);
}

// Returns false only when it has opened or closed the row itself; in the other cases it returns
// true and leaves the row's open state alone.
bool RegistersCtrl::onMouseDoubleClicked(Zfw::Ctrl::ENUMButton, Object row, unsigned long column)
{
    if (!row)
        return true;
    const unsigned long kind = kindOf(row);
    if (kind != registerEntry && !isGroupKind(kind))
        return true;
    if (const ztk::auto_ptr<ColumnHeader> header = findHeader(column))
        if (getFieldEditorType(header->name) == textEditor)
            return true;
    if (kind == registerEntry) {
        if (static_cast<RegisterEntry&>(*row).getSubRegisters().empty())
            return true;
    } else {
        auto& group = static_cast<RegisterEntryGroup&>(*row);
        if (kind == registerBlockEntry) {
            CWaitCursor wait;
            // The block has to be loaded before the emptiness test below, which would otherwise
            // judge registers that have not been fetched yet.
            group.loadRegisterBlock();
        }
        if (group.is_registers_empty())
            return true;
    }
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    if (tree.isEntryOpen(row))
        tree.closeEntry(row, true);
    else
        tree.openEntry(row, true);
    return false;
}

// ---- context menus ----

void RegistersCtrl::onContextMenu(CWnd*, CPoint point)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    tree.getSelectedCount();
    tree.hideToolTip();
    CWnd* window = tree.getWnd();
    if (!window || !window->GetSafeHwnd())
        return;
    // Windows sends -1, -1 when the menu is asked for from the keyboard. There is no mouse
    // position then, so a point 5 pixels inside the client area's top left corner is used.
    if (point.x == -1 && point.y == -1) {
        RECT client = {};
        tree.getClientRect(&client);
        tree.clientToScreen(&client);
        point = CPoint(client.left + 5, client.top + 5);
    }
    POINT local = point;
    ScreenToClient(window->GetSafeHwnd(), &local);
    if (tree.isPointInHeader(local.x, local.y))
        showHeaderMenu(point);
    else
        showRegisterMenu(point);
}

void RegistersCtrl::showHeaderMenu(CPoint point)
{
    CMenu menu;
    menu.CreatePopupMenu();
    appendItem(menu, MID_ARRANGE_COLUMNS, "Arrange Columns...", true);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, getTreeCtrl().getWnd());
}

void RegistersCtrl::showRegisterMenu(CPoint point)
{
    // Declared ahead of the menuText calls and kept until the method ends, so that their strings
    // are loaded while it is in effect.
    Zfw::Mfc::ResSwitcher resources;
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    const bool selected = hasSelection();
    const bool writable = !m_readOnly;
    CMenu menu;
    menu.CreatePopupMenu();
    appendItem(menu, MID_REGISTER_READ_SELECTED, "Read Selected", selected);
    appendItem(menu, MID_REGISTER_WRITE_SELECTED, "Write Selected", writable && selected);
    appendItem(menu, MID_REGISTER_READ_ALL, "Read All", !isShowCategories());
    appendItem(menu, MID_REGISTER_WRITE_ALL, "Write All", writable);
    menu.AppendMenu(MF_SEPARATOR);
    if (writable) {
        appendItem(menu, MID_REGISTER_SAVE_ALL, "Save All", true);
        appendItem(menu, MID_REGISTER_SAVE_SELECTED, "Save Selected", selected);
        menu.AppendMenu(MF_SEPARATOR);
    }
    // menuText returns a temporary string. That is enough here, because AppendMenu copies the text
    // into the menu before the temporary is destroyed.
    appendItem(menu, ID_EDIT_CUT, menuText(cutString), writable && selected);
    appendItem(menu, ID_EDIT_COPY, menuText(copyString), selected);
    appendItem(menu, ID_EDIT_PASTE, menuText(pasteString), CanEditPaste());
    menu.AppendMenu(MF_SEPARATOR);
    appendItem(menu, MID_REGISTER_DELETE, menuText(deleteString), writable && selected);
    menu.AppendMenu(MF_SEPARATOR);
    appendItem(menu, MID_REGISTER_SELECT_ALL, "Select All", tree.getEntryCount() != 0);
    appendItem(menu, MID_REGISTER_DESELECT_ALL, "Deselect All", selected);
    appendItem(menu, MID_REGISTER_INVERT_SELECTION, "Invert Selection", selected);
    ztk::auto_ptr<RegisterEntryGroup> group;
    if (getSelectedGroup(group)) {
        menu.AppendMenu(MF_SEPARATOR);
        appendItem(menu, MID_SHOW_REGISTERS_IN_CATEGORY, "Show Registers In Category", true);
    }
    menu.AppendMenu(MF_SEPARATOR);
    appendItem(menu, MID_REGISTER_NUMERIC_BASE_DEC, "Decimal", true);
    appendItem(menu, MID_REGISTER_NUMERIC_BASE_HEX, "Hexadecimal", true);
    menu.CheckMenuItem(MID_REGISTER_NUMERIC_BASE_DEC,
                       MF_BYCOMMAND | (m_numericBase == NumericBaseDec ? MF_CHECKED : MF_UNCHECKED));
    menu.CheckMenuItem(MID_REGISTER_NUMERIC_BASE_HEX,
                       MF_BYCOMMAND | (m_numericBase == NumericBaseHex ? MF_CHECKED : MF_UNCHECKED));
    // Without TPM_RETURNCMD the choice is not returned here; it arrives as a WM_COMMAND at the
    // tree's window.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, tree.getWnd());
}

// ---- keys ----

void RegistersCtrl::stepSelection(long long delta)
{
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    if (rows.empty())
        return;
    std::vector<unsigned long> values;
    for (const Row& row : rows) {
        const ztk::auto_ptr<Register>& reg = row->getRegister();
        if (!reg->hasValidValue("Value"))
            return;
        // Each register wraps within its own limits. The values are pushed in row order, because
        // writeAndReadRegisters receives the two lists side by side.
        values.push_back(steppedValue(reg->getValueInt("Value"), delta, reg->getMinValue(), reg->getMaxValue()));
    }
    writeAndReadRegisters(rows, values);
}

// Returning true swallows the message, so the tree never sees that key. While an inline editor is
// active everything goes to the base class, otherwise typing in a cell would step, read or delete
// registers.
bool RegistersCtrl::preTranslateMessage(MSG* message)
{
    if (message && !isInlineEditorActive()) {
        const WPARAM key = message->wParam;
        if (message->message == WM_KEYDOWN) {
            if (key == VK_RETURN) {
                Rows rows;
                getSelectedRegisterEntries(rows, true);
                m_taskGroup.queueRead(rows);
                return true;
            }
            if (key == VK_LEFT || key == VK_RIGHT) {
                // The arrow keys step by exactly 1, held down or not; m_step applies only to plus
                // and minus.
                stepSelection(key == VK_RIGHT ? 1 : -1);
                return true;
            }
            if (key == VK_DELETE) {
                if (!m_readOnly && hasSelection()) {
                    Rows rows;
                    getSelectedRegisterEntries(rows, true);
                    deleteRegisterEntries(rows);
                    getTreeCtrl().reload();
                }
                return true;
            }
            // This branch only prepares m_step and lets the message pass on. The step itself is
            // made when the WM_CHAR that follows arrives, so returning true here would stop plus
            // and minus from working.
            if (key == VK_OEM_PLUS || key == VK_OEM_MINUS) {
                // Held down, the step doubles with every repeat.
                if (message->lParam & kRepeatBit)
                    m_step *= 2;
                m_step = std::min(m_step, kMaxStep);
            }
        } else if (message->message == WM_KEYUP && (key == VK_OEM_PLUS || key == VK_OEM_MINUS)) {
            // Releasing the key ends the acceleration, so the next press starts at 1 again.
            m_step = 1;
        } else if (message->message == WM_CHAR) {
            if (isEditCharacter(key)) {
                editSelectionValue(static_cast<char>(key), false);
                return true;
            }
            if (key == '\t') {
                m_editColumn = setNextEditLabel();
                editSelectionValue('\t', true);
                return true;
            }
            if (isStepCharacter(key)) {
                const long long step = static_cast<long long>(m_step);
                stepSelection(key == '+' ? step : -step);
                return true;
            }
        }
    }
    return TreeCtrlBase::preTranslateMessage(message);
}

} // namespace KavrelCtrls
