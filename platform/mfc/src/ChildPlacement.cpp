/*
 * Compares a child's current rectangle with the wanted one and calls the window manager only on a
 * difference, at once or through a deferred batch.
 */
#include "ChildPlacement.h"

namespace afxlayout {

bool standsAt(HWND child, const RECT& rect)
{
    RECT current{};
    if (!::GetWindowRect(child, &current))
        return false;
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&current), 2);
    return ::EqualRect(&current, &rect) != FALSE;
}

void place(HWND child, const RECT& rect)
{
    if (!standsAt(child, rect))
        ::SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PlaceFlags);
}

HDWP deferPlace(HDWP batch, HWND child, const RECT& rect)
{
    if (standsAt(child, rect))
        return batch;
    // The returned handle can differ from the one passed, or be null on failure, so the caller
    // must continue with it.
    return ::DeferWindowPos(batch, child, nullptr, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, PlaceFlags);
}

} // namespace afxlayout
