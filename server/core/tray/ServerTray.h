// The server's one tray window, shown before the message loop and removed after it.
#pragma once

namespace CKavrel {

// Builds the tray window (which loads the log settings and opens the log), shows the icon and
// publishes the window's handle (null when the window could not be made).
void showTrayIcon() noexcept;
// Hides the icon and releases the tray window, which closes the log; harmless when none is held.
void removeTrayIcon() noexcept;

} // namespace CKavrel
