/*
 * Turns keyboard messages into focus moves, selection changes, opening and closing of rows, and
 * search dialogs. Messages enter through processKeyMessage, which gives characters to an active
 * inline editor first and otherwise dispatches by message and key; a true result means the key was
 * handled. The move methods share two row and column pairs: the focus, which follows the cursor,
 * and the anchor, which marks where a Shift range starts. Modifier keys are read while the message
 * is handled, not passed along as arguments.
 */
#include <cwctype>

#include "zfw/ctrl/InlineRichEditor.h"
#include "zfw/ctrl/SearchDialogs.h"
#include "zfw/ctrl/TreeCtrlImp.h"

namespace Zfw::Ctrl {

namespace {

// GetKeyState sets the high bit while a key is held, which makes the value negative. The low bit
// is the toggle state, read separately for Caps Lock.
bool keyDown(int key) { return ::GetKeyState(key) < 0; }

bool typeAheadKey(WPARAM key)
{
    auto code = static_cast<wint_t>(key);
    return code < 0x80 && (std::iswpunct(code) || std::iswalnum(code) || code == L' ');
}

} // namespace

// ---- search

SortOrder TreeCtrlImp::searchOrder()
{
    SortOrder order;
    order.sorted = m_sorted;
    // A negative index falls back to position 0, so the flag lookup below gets no negative
    // position.
    int position = std::max(getColumnIndex(m_sortColumn), 0);
    order.columnId = m_hasColumns ? m_sortColumn : 0;
    order.descending = m_sortDescending;
    order.mainColumn = !m_hasColumns || m_sortColumn == m_viewPort->treeColumn();
    order.externalSort = m_viewPort->columns().columnFlag(position);
    return order;
}

bool TreeCtrlImp::find(const string& text, SearchPosition& start, SearchPosition& result, bool allColumns,
                       bool matchCase, bool lookClosed, bool up, bool& continues)
{
    TreeSearch search(*m_viewPort, m_model, m_controller, searchOrder());
    return search.find(text, start, result, allColumns, matchCase, lookClosed, up, continues);
}

// ---- moves with selection

void TreeCtrlImp::selectFocusTarget(Entry* entry, int column)
{
    if (m_hasColumns)
        selectCellStep(entry, column, true, false);
    else
        selectRowStep(entry, true, false);
}

// Uses the old focus as the start of a Ctrl range and the anchor as the start of a Shift range,
// then moves the focus to the target.
bool TreeCtrlImp::moveRowWithSelection(FocusMove move)
{
    if (!m_focus)
        return false;
    Entry* target = rowForMove(move);
    int column = columnForRow(target, m_focusColumn);
    if (keyDown(VK_CONTROL)) {
        if (m_singleSelection)
            selectFocusTarget(target, column);
        else
            rangeFromFocus(target, column);
    } else if (keyDown(VK_SHIFT)) {
        if (!m_anchor)
            setAnchor(m_focus, m_focusColumn);
        // rangeFromFocus takes only the target, so the focus goes back to the anchor first. With
        // the anchor on row 2, the focus on row 5 and Down pressed, rows 2 to 6 end up selected.
        changed(m_model.clearAll());
        setFocusPair(m_anchor, m_anchorColumn, true);
        rangeFromFocus(target, column);
    } else {
        changed(m_model.clearAll());
        selectFocusTarget(target, column);
        setAnchor(target, column);
    }
    // The focus moves only after the branches, because the Ctrl range still needs its old place.
    setFocusPair(target, column, true);
    scrollRowOnPage(target);
    m_viewPort->requestRepaint(-1);
    return true;
}

bool TreeCtrlImp::moveColumnWithSelection(int step)
{
    if (!m_focus || !m_hasColumns)
        return false;
    int column = m_focusColumn + step;
    // A step past an edge still counts as handled but changes nothing: with three columns and the
    // focus in column 2, a step of 1 gives 3 and stops here. A whole row has no cell further right
    // either.
    if (column < 0 || column >= getColumnCount() || (step > 0 && m_focus->isWholeRow()))
        return true;
    if (keyDown(VK_CONTROL)) {
        selectCellStep(m_focus, column, true, false);
        setAnchor(m_focus, column);
    } else if (keyDown(VK_SHIFT)) {
        if (!m_anchor)
            setAnchor(m_focus, m_focusColumn);
        changed(m_model.clearAll());
        selectCellRect(m_anchor, m_anchorColumn, m_focus, column);
    } else {
        setAnchor(m_focus, column);
        changed(m_model.clearAll());
        selectCellStep(m_focus, column, true, false);
    }
    setFocusPair(m_focus, column, true);
    m_viewPort->ensureColumnVisible(column);
    m_viewPort->requestRepaint(-1);
    SendMessageA(WM_PAINT);
    return true;
}

// ---- keys

bool TreeCtrlImp::onNavigationKey(WPARAM key)
{
    if (ensureFocus())
        return true;
    bool control = keyDown(VK_CONTROL);
    switch (key) {
    case VK_PRIOR:
        return moveRowWithSelection(MovePageUp);
    case VK_NEXT:
        return moveRowWithSelection(MovePageDown);
    case VK_END:
        return moveRowWithSelection(MoveEnd);
    case VK_HOME:
        return moveRowWithSelection(MoveHome);
    case VK_UP:
        return moveRowWithSelection(MoveUp);
    case VK_DOWN:
        return moveRowWithSelection(MoveDown);
    case VK_RIGHT:
        // In columns mode the plain arrows walk between cells, and Ctrl is needed to open or close
        // the row; without columns the arrows open and close directly.
        if (m_viewPort->isColumnsMode() && !control)
            return moveColumnWithSelection(1);
        if (m_focus && !m_focus->hasChildren())
            openEntry(m_focus->getObject(), true);
        return true;
    case VK_LEFT:
        if (!m_viewPort->isColumnsMode()) {
            if (m_focus && m_focus->hasChildren())
                closeEntry(m_focus->getObject(), true);
            return true;
        }
        if (!control)
            return moveColumnWithSelection(-1);
        if (m_focus && m_focus->hasChildren())
            closeEntry(m_focus->getObject(), true);
        if (!m_anchor && m_focus)
            setAnchor(m_focus, m_focusColumn);
        return true;
    default: // VK_F2
        if (m_focus)
            m_viewPort->editCell(EditByF2Key, m_focus, std::max(m_focusColumn, 0));
        return true;
    }
}

bool TreeCtrlImp::onTypeAheadKey(WPARAM key)
{
    bool control = keyDown(VK_LCONTROL) || keyDown(VK_RCONTROL) || keyDown(VK_CONTROL);
    bool alt = keyDown(VK_LMENU) || keyDown(VK_RMENU) || keyDown(VK_MENU);
    if (!control || !alt || !typeAheadKey(key))
        return false;
    if (m_quickSearchOpen)
        return true;
    auto character = static_cast<wchar_t>(key);
    // WM_KEYDOWN carries a virtual-key code, which for letters is the upper-case ASCII code
    // whether or not Shift is held. The case is rebuilt here: 0x41 becomes "a" unless Shift or
    // Caps Lock is on.
    bool upper = keyDown(VK_SHIFT) || keyDown(VK_LSHIFT) || keyDown(VK_RSHIFT) || (::GetKeyState(VK_CAPITAL) & 1);
    if (!upper)
        character = static_cast<wchar_t>(std::towlower(character));
    m_quickSearchOpen = m_quickSearch->create(this, character);
    return true;
}

bool TreeCtrlImp::onSpaceChar()
{
    if (!m_focus)
        return false;
    if (keyDown(VK_CONTROL)) {
        if (m_viewPort->isColumnsMode())
            toggleCell(m_focus, m_focusColumn);
        else
            toggleRow(m_focus);
        // Once the toggle has emptied the selection the anchor is dropped, so the next Shift move
        // sets a new one at the focus.
        if (m_model.selectedCount() == 0)
            setAnchor(nullptr, -1);
        m_viewPort->requestRepaint(-1);
        return true;
    }
    if (keyDown(VK_SHIFT)) {
        if (m_viewPort->isColumnsMode())
            selectCellStep(m_focus, std::max(m_focusColumn, 0), true, false);
        else
            selectRowStep(m_focus, true, false);
        m_viewPort->requestRepaint(-1);
        return true;
    }
    return false;
}

bool TreeCtrlImp::openFindDialog()
{
    if (m_findDialogOpen)
        return true;
    // The profile is fetched once and reused. Without a controller the flag stays false, so a
    // later call can still fetch it.
    if (!m_profileFetched && m_controller) {
        m_profile = m_controller->onGetCtrlProfile();
        m_profileFetched = true;
    }
    m_findDialogOpen = m_findDialog->create(this, m_profile);
    return true;
}

bool TreeCtrlImp::processKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // During editing only WM_CHAR is passed on; other messages return false, so navigation keys
    // cannot move the focus away from the edited cell.
    if (isEditing()) {
        InlineRichEditor* editor = m_viewPort->activeEditor();
        if (message != WM_CHAR || !editor)
            return false;
        editor->post(WM_CHAR, wParam, lParam);
        return true;
    }
    switch (message) {
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_UP: case VK_DOWN: case VK_LEFT:
        case VK_RIGHT: case VK_F2:
            return onNavigationKey(wParam);
        default:
            return onTypeAheadKey(wParam);
        }
    case WM_CHAR:
        return wParam == L' ' && onSpaceChar();
    case WM_SYSCHAR:
        if (wParam == L'3' && keyDown(VK_MENU))
            return openFindDialog();
        return false;
    default:
        return false;
    }
}

} // namespace Zfw::Ctrl
