/*
 * Gives an edit control its own context menu and the handlers behind it. The menu and the update
 * handlers enable their items by the same two tests, hasSelection() for Copy and hasText() for the
 * others, so both agree on what can be chosen.
 */
#include "MenuEdit.h"

#include "ConsoleResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace Console {

namespace {

constexpr UINT kSelectAll = 57642;
constexpr UINT kCopy = 57634;
constexpr UINT kClearAll = 57633;

UINT enabledIf(bool on)
{
    return MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED);
}

} // namespace

BEGIN_MESSAGE_MAP(MenuEdit, CEdit)
    ON_WM_CONTEXTMENU()
    ON_COMMAND(kCopy, OnCopy)
    ON_UPDATE_COMMAND_UI(kCopy, OnUpdateCopy)
    ON_COMMAND(kClearAll, OnClearAll)
    ON_UPDATE_COMMAND_UI(kClearAll, OnUpdateClearAll)
    ON_COMMAND(kSelectAll, OnSelectAll)
    ON_UPDATE_COMMAND_UI(kSelectAll, OnUpdateSelectAll)
END_MESSAGE_MAP()

bool MenuEdit::hasSelection() const
{
    // A bare caret gives equal ends, for example 5 and 5, and counts as no selection.
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return start != end;
}

bool MenuEdit::hasText() const
{
    return GetWindowTextLength() > 0;
}

void MenuEdit::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    {
        // The resource switch lasts only for the load and has ended before the menu is shown and
        // tracked.
        const Zfw::Mfc::ResSwitcher resources;
        if (!menu.LoadMenu(IDR_CONSOLE_OUTPUT_MENU))
            return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (popup) {
        // The states are set by hand just before showing, from the text and selection of that
        // moment.
        popup->EnableMenuItem(kClearAll, enabledIf(hasText()));
        popup->EnableMenuItem(kSelectAll, enabledIf(hasText()));
        popup->EnableMenuItem(kCopy, enabledIf(hasSelection()));
        popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, this);
    }
    menu.DestroyMenu();
}

void MenuEdit::OnCopy()
{
    SendMessage(WM_COPY);
}

void MenuEdit::OnUpdateCopy(CCmdUI* cmdUI)
{
    cmdUI->Enable(hasSelection());
}

void MenuEdit::OnClearAll()
{
    // Selects from 0 to the end (-1) and replaces that with nothing. ReplaceSel also works on a
    // read-only edit, where WM_CLEAR would change nothing.
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    ReplaceSel("");
}

void MenuEdit::OnUpdateClearAll(CCmdUI* cmdUI)
{
    cmdUI->Enable(hasText());
}

void MenuEdit::OnSelectAll()
{
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}

void MenuEdit::OnUpdateSelectAll(CCmdUI* cmdUI)
{
    cmdUI->Enable(hasText());
}

} // namespace Console
