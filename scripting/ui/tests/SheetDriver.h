// Driving the connection set-up sheet and its dialogs from a second thread while the test's
// thread runs them modally: finding them, reading and changing their controls as a user does
// (the control's change, then its notification), answering message boxes.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

namespace uitest {

template <class Condition>
bool waitUntil(Condition condition, int tenths = 300)
{
    for (int i = 0; i < tenths && !condition(); ++i)
        Sleep(100);
    return condition();
}

// A visible dialog-class window with that title, up to 30 s.
inline HWND waitForDialog(const char* title)
{
    HWND window = nullptr;
    waitUntil([&] {
        window = FindWindowA("#32770", title);
        return window && IsWindowVisible(window);
    });
    return window && IsWindowVisible(window) ? window : nullptr;
}

inline HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

inline HWND waitForSheet(const char* title)
{
    HWND sheet = nullptr;
    waitUntil([&] {
        sheet = FindWindowA("#32770", title);
        return sheet && IsWindowVisible(sheet) && currentPage(sheet);
    });
    return sheet && currentPage(sheet) ? sheet : nullptr;
}

inline std::string itemText(HWND dialog, int id)
{
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

inline std::string comboSelection(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return "<none>";
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

inline std::vector<std::string> comboEntries(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    std::vector<std::string> entries;
    for (LRESULT i = 0, count = SendMessageA(combo, CB_GETCOUNT, 0, 0); i < count; ++i)
    {
        char text[256] = "";
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

inline bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// The user picks the entry with that text (ending the selection with the notification given).
inline void choose(HWND dialog, int id, const char* entry, WORD notification = CBN_SELCHANGE)
{
    HWND combo = GetDlgItem(dialog, id);
    LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
    SendMessageA(combo, CB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(combo));
}

// The user types into an edit: the edit itself tells its dialog of the change.
inline void type(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

inline void post(HWND window, int command) { PostMessageA(window, WM_COMMAND, command, 0); }

inline void clickLater(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The longest text of a message box's children: its message.
inline std::string messageOf(HWND box)
{
    std::string message;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            char text[1024] = "";
            char kind[32] = "";
            GetClassNameA(child, kind, sizeof kind);
            GetWindowTextA(child, text, sizeof text);
            auto* longest = reinterpret_cast<std::string*>(param);
            if (lstrcmpiA(kind, "Static") == 0 && strlen(text) > longest->size())
                *longest = text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&message));
    return message;
}

} // namespace uitest
