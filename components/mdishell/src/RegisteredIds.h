#pragma once

// The command ids and window messages the shell binds by name when it loads; modules that use
// the same names share the ids.
namespace Mdx {

struct RegisteredIds {
    static const unsigned int MID_VIEW_WORKBOOK;
    static const unsigned int MID_WINDOW_CLOSE;
    static const unsigned int MID_WINDOW_CLOSE_ALL;
    static const unsigned int MID_WINDOW_NEXT;
    static const unsigned int MID_WINDOW_PREV;
    static const unsigned int MID_BARS_CUSTOMIZE;
    // The standard edit commands, reserved under their names ("ID_EDIT_COPY", ...) with MFC's ids.
    static const unsigned int EDIT_COPY;
    static const unsigned int EDIT_CUT;
    static const unsigned int EDIT_PASTE;
    static const unsigned int EDIT_UNDO;
    static const unsigned int EDIT_REDO;
    // First ids of ranges of kRangeSize ids each.
    static const unsigned int TOOLBAR_NAMES_MENU_ITEMS;
    static const unsigned int MID_STATUS_BAR_ITEM_FIRST;
    static constexpr unsigned int kRangeSize = 100;
    // Registered window messages.
    static const unsigned int WM_SECGETMENU;
    static const unsigned int WM_SET_STATUS_TEXT;
    static const unsigned int WM_BARNOTIFY;

    // The last id of the status bar's range.
    static unsigned int statusBarItemLast() { return MID_STATUS_BAR_ITEM_FIRST + kRangeSize - 1; }
};

} // namespace Mdx
