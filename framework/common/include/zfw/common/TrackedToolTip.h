#pragma once

// The one tracked tool of a control's tooltip window, shared by the framework's controls: set
// up off screen, moved to a screen point, and parked. The system keeps a tracked tip on screen
// even when it is moved far off (it stands in the display's corner with its tool text), so
// parking also ends the tracking; moving starts it again.
#include <windows.h>
#include <commctrl.h>

namespace Zfw::Common::TrackedToolTip {

constexpr UINT ToolFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT; // 0x1A1
constexpr int OffScreen = -4000;
// Both coordinates as the 16-bit values of a track position.
constexpr LPARAM OffScreenPosition = MAKELPARAM(static_cast<WORD>(OffScreen), static_cast<WORD>(OffScreen));

// Adds the tool (the tip window itself as its id, owned by `owner`), keeps the system's copy
// of it in `tool`, and sets tracking, delays and margin up with the tip parked.
inline void addTool(HWND tip, HWND owner, HINSTANCE module, char* text, TOOLINFOA& tool)
{
    tool = TOOLINFOA{};
    tool.cbSize = sizeof(TOOLINFOA);
    tool.uFlags = ToolFlags;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(tip);
    tool.hinst = module;
    tool.lpszText = text;
    ::SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = nullptr;
    ::SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = text;
    ::SendMessageA(tip, TTM_TRACKPOSITION, 0, OffScreenPosition);
    ::SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 0x7FFF);
    ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    RECT margin{};
    ::SendMessageA(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    margin.top -= 2;
    ::SendMessageA(tip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
}

// Tracks the tip at the screen point, activating the tracking again when it is not there.
inline void moveTo(HWND tip, TOOLINFOA& tool, int x, int y)
{
    ::SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    RECT placed{};
    ::GetWindowRect(tip, &placed);
    if (!::IsWindowVisible(tip) || placed.left != x || placed.top != y) {
        ::SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
}

inline void park(HWND tip, TOOLINFOA& tool)
{
    ::SendMessageA(tip, TTM_TRACKPOSITION, 0, OffScreenPosition);
    ::SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

} // namespace Zfw::Common::TrackedToolTip
