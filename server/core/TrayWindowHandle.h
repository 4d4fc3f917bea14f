// The tray window's handle as the server publishes it to the objects that post it their
// connection state: null before the tray icon is shown and again once the message loop ended.
#pragma once

#include <windows.h>

namespace CKavrel {

HWND publishedTrayWindow() noexcept;
void publishTrayWindow(HWND window) noexcept;

} // namespace CKavrel
