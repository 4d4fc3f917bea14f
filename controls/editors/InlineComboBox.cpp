/*
 * Runs a combo box over a grid cell and reports how the run ended. runEditor creates the window,
 * hooks its edit and list children, fills the list and shows it; Enter and Escape from the combo
 * or a child go through endingKey to end and close. A choice in the list just records its text,
 * and losing the focus then closes the run through a posted message. m_finished keeps a run from
 * closing twice. runEditor reads the items, font and user data, so set them first.
 */
#include "editors/InlineComboBox.h"

#include "Messages.h"

namespace KavrelCtrls {

namespace {

ztk::string windowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return ztk::string(static_cast<LPCSTR>(text));
}

// Keys that move the caret or the list's highlight, or only change the keyboard's state: they
// type nothing, so the list is not filtered again (a filter would drop the highlight).
bool typesNothing(UINT key)
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_INSERT:
    case VK_TAB:
    case VK_F4:
        return true;
    default:
        return false;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(InlineComboBox::Edit, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
END_MESSAGE_MAP()

UINT InlineComboBox::Edit::OnGetDlgCode()
{
    // Claims the arrows, Tab, Enter and Escape, which a dialog's keyboard navigation would
    // otherwise take before OnKeyDown sees them.
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void InlineComboBox::Edit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_combo.endingKey(key, m_combo.selectedItemTextOr(*this)))
        return;
    CEdit::OnKeyDown(key, repeat, flags);
    // Setting a timer that is already running restarts it, so the filter waits for a pause: keys
    // at 0 and 300 ms give one filter run at about 800 ms. The delay also lets the character,
    // which arrives after the key-down, reach the text first.
    if (!typesNothing(key))
        SetTimer(kFilterTimer, kFilterDelay);
}

void InlineComboBox::Edit::OnTimer(UINT_PTR id)
{
    if (id != kFilterTimer) {
        CEdit::OnTimer(id);
        return;
    }
    // A window timer repeats until killed; this makes it fire once per pause.
    KillTimer(kFilterTimer);
    m_combo.applyFilter();
}

BEGIN_MESSAGE_MAP(InlineComboBox::ListBox, CListBox)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

UINT InlineComboBox::ListBox::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void InlineComboBox::ListBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_combo.endingKey(key, m_combo.selectedItemTextOr(*this)))
        CListBox::OnKeyDown(key, repeat, flags);
}

BEGIN_MESSAGE_MAP(InlineComboBox, CComboBox)
    ON_WM_CREATE()
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_CONTROL_REFLECT(CBN_SELENDOK, OnCbnSelendok)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnCbnKillfocus)
END_MESSAGE_MAP()

InlineComboBox::InlineComboBox() : m_edit(*this), m_list(*this) {}

InlineComboBox::~InlineComboBox()
{
    // The children go with the combo's window; a window left open ends without telling anyone.
    m_finished = true;
    // Destroyed here, while m_edit and m_list still exist, so that both can detach from their
    // windows. With m_finished set, close does nothing and onEditorEnd is not called.
    if (GetSafeHwnd())
        DestroyWindow();
}

void InlineComboBox::addString(const ztk::string& text, unsigned long data)
{
    // Touches the stored items alone; an open list shows the new one after the next filter that
    // lets it through.
    m_items.emplace_back(text, data);
}

void InlineComboBox::resetContent()
{
    m_items.clear();
    if (GetSafeHwnd())
        ResetContent();
}

void InlineComboBox::clearData()
{
    m_items.clear();
}

void InlineComboBox::setFont(const LOGFONTA& font)
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
}

void InlineComboBox::setUserStateData(ztk::auto_ptr<UserStateData> data)
{
    m_userData = std::move(data);
}

void InlineComboBox::runEditor(bool editable, CWnd* parent, CRect& rect)
{
    // Cancelled is the outcome unless a choice or Enter replaces it, so leaving without a choice
    // needs no code of its own.
    m_exitCode = Cancelled;
    m_result.clear();
    m_finished = false;
    // Created without WS_VISIBLE: the combo appears once it is filled and moved onto the cell.
    DWORD style = WS_CHILD | WS_VSCROLL | WS_HSCROLL | CBS_HASSTRINGS | (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (!Create(style, CRect(0, 0, 100, 200), parent, kControlId)) {
        // A failed start leaves the exit code Cancelled and does not call onEditorEnd.
        m_finished = true;
        return;
    }
    attachChildren();
    if (m_font.GetSafeHandle())
        SetFont(&m_font);
    fillList(m_items);
    if (m_userData) {
        // The search ignores case and covers the whole list. A current value that is not among the
        // items is kept as text in an editable combo, while a fixed list starts with nothing
        // selected.
        int found = FindStringExact(-1, m_userData->text.c_str());
        if (found != CB_ERR)
            SetCurSel(found);
        else if (editable)
            SetWindowText(m_userData->text.c_str());
    }
    // Index 0 addresses the list's rows (-1 would be the selection field), making them as tall as
    // the cell.
    SendMessage(CB_SETITEMHEIGHT, 0, rect.Height());
    SetWindowPos(&CWnd::wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    ShowDropDown(TRUE);
}

void InlineComboBox::destroyWindow()
{
    close();
}

void InlineComboBox::onEditorEnd() {}

void InlineComboBox::close()
{
    if (m_finished)
        return;
    // Set before the window goes, because hiding and destroying it moves the focus and can bring
    // further notifications back into this object.
    m_finished = true;
    if (!GetSafeHwnd())
        return;
    ShowWindow(SW_HIDE);
    DestroyWindow();
    // Comes last: the outcome is stored and the window is gone when the owner is told.
    onEditorEnd();
}

void InlineComboBox::end(ExitCode code, const ztk::string& result)
{
    m_exitCode = code;
    // A cancelled run keeps the text of an earlier choice: picking an item and then pressing
    // Escape gives Cancelled with that text still in m_result. Check the exit code before using
    // the result.
    if (code == Accepted)
        m_result = result;
    close();
}

// When this returns true the window is already destroyed, so callers must not pass the key on to
// the base class.
bool InlineComboBox::endingKey(UINT key, const ztk::string& acceptedText)
{
    if (key == VK_ESCAPE)
        end(Cancelled, {});
    else if (key == VK_RETURN)
        end(Accepted, acceptedText);
    else
        return false;
    return true;
}

ztk::string InlineComboBox::selectedItemTextOr(const CWnd& child) const
{
    // A selected item wins over the typed text: with "ab" typed and "abc" highlighted, Enter
    // accepts "abc".
    int selected = GetCurSel();
    if (selected == CB_ERR)
        return windowText(child);
    CString text;
    GetLBText(selected, text);
    return ztk::string(static_cast<LPCSTR>(text));
}

void InlineComboBox::applyFilter()
{
    if (!m_editCallback || !m_edit.GetSafeHwnd())
        return;
    // Saved first, because emptying the list and clearing the selection also clear the edit. The
    // text is written back at the end with the caret behind it.
    ztk::string typed = windowText(m_edit);
    Items matching;
    // The callback gets the full item list, not the last matches, so deleting a character can
    // widen the list again.
    m_editCallback(typed, m_items, matching);
    fillList(matching);
    SetCurSel(-1);
    m_edit.SetWindowText(typed.c_str());
    m_edit.SetSel(static_cast<int>(typed.size()), static_cast<int>(typed.size()));
}

void InlineComboBox::fillList(const Items& items)
{
    ResetContent();
    // The number is attached at the index AddString returns, so text and number stay paired.
    for (const auto& [text, data] : items)
        SetItemData(AddString(text.c_str()), data);
}

BOOL InlineComboBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The zero check keeps WM_NULL from closing the editor should the message id be 0.
    if (message != 0 && message == MID_INLINECOMBOBOX_DESTROY) {
        close();
        if (result)
            *result = 0;
        return TRUE;
    }
    return CComboBox::OnWndMsg(message, wParam, lParam, result);
}

int InlineComboBox::OnCreate(LPCREATESTRUCTA create)
{
    if (CComboBox::OnCreate(create) == -1)
        return -1;
    SetFocus();
    return 0;
}

UINT InlineComboBox::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void InlineComboBox::attachChildren()
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!::GetComboBoxInfo(m_hWnd, &info))
        return;
    // A drop-down list's item is the combo itself: it has no edit child.
    if (info.hwndItem && info.hwndItem != m_hWnd && !m_edit.GetSafeHwnd())
        m_edit.SubclassWindow(info.hwndItem);
    if (info.hwndList && !m_list.GetSafeHwnd())
        m_list.SubclassWindow(info.hwndList);
}

void InlineComboBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Reached when the combo itself has the focus, as in a fixed list; its window text is then the
    // selected item's.
    if (!endingKey(key, windowText(*this)))
        CComboBox::OnKeyDown(key, repeat, flags);
}

void InlineComboBox::OnCbnSelendok()
{
    int selected = GetCurSel();
    // A choice reported while the run is closing must not replace the outcome that end has stored.
    if (m_finished || selected == CB_ERR)
        return;
    CString text;
    GetLBText(selected, text);
    m_exitCode = Accepted;
    m_result = static_cast<LPCSTR>(text);
}

void InlineComboBox::OnCbnKillfocus()
{
    ShowWindow(SW_HIDE);
    EnableWindow(FALSE);
    // Posted because this notification comes from inside the combo's own focus handling, where
    // destroying the window would be too early. Until the message arrives the combo is hidden and
    // disabled; if the run has ended by then, close does nothing.
    PostMessage(MID_INLINECOMBOBOX_DESTROY, 0, 0);
}

} // namespace KavrelCtrls
