// Moving a child window to a place in its parent's client area only when it stands elsewhere:
// a layout pass leaves windows that did not move alone, and the erasing of what moved waits
// for the next paint instead of running once per moved window.
#pragma once

#include <windows.h>

namespace afxlayout {

constexpr UINT PlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE;

// True when the child stands at the rectangle (parent client coordinates) already.
bool standsAt(HWND child, const RECT& rect);

// Moves the child now; nothing when it stands there.
void place(HWND child, const RECT& rect);

// Adds the move to a deferred batch; the batch as it was when the child stands there.
HDWP deferPlace(HDWP batch, HWND child, const RECT& rect);

} // namespace afxlayout
