// The chip mapping dialog's grid, found among its children: it has id 1, as the OK button has.
#pragma once

#include <windows.h>

#include <cstring>

namespace mappingdialog {

inline BOOL CALLBACK findGrid(HWND window, LPARAM found)
{
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (GetDlgCtrlID(window) != 1 || _stricmp(name, "Button") == 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Null when the dialog has no grid (yet).
inline HWND gridOf(HWND box)
{
    HWND grid = nullptr;
    EnumChildWindows(box, findGrid, reinterpret_cast<LPARAM>(&grid));
    return grid;
}

} // namespace mappingdialog
