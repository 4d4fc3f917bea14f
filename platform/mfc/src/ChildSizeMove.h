// The move and size loop of an MDI child, the layer's own under Wine. Wine's loop clips the cursor
// to the parent's client area, and its X11 driver clips through the clip window of the Wine
// desktop's process, named by its X id: in a program on another X display than that process the
// id names some other window of that display, which the driver unmaps (it has been the
// program's own main window). This loop clips nothing; the cursor counts only inside the parent's
// client area instead.
#pragma once

#include <windows.h>

namespace afxsizemove {

// True when the layer runs the loop for the child's WM_SYSCOMMAND: SC_MOVE or SC_SIZE under Wine,
// of a visible and enabled child that is not maximised.
bool takes(HWND child, WPARAM command);

// Moves or sizes the child as the command asks: its low bits the hit code the mouse pressed
// (WMSZ_* for a size, HTCAPTION for a move; 0 from the keyboard), the point (screen) where (0:
// where the cursor is). The mouse drags until its left button is let go; each arrow key moves the
// cursor 8 pixels (the first one of a size from the keyboard picks the edge); Return keeps the
// place, Escape gives the old one back. WM_ENTERSIZEMOVE, WM_MOVING or WM_SIZING and
// WM_EXITSIZEMOVE come as from the system's loop; a click on a minimised child without a move
// opens its system menu, and a size of a minimised child does nothing.
void run(HWND child, WPARAM command, LPARAM point);

} // namespace afxsizemove
