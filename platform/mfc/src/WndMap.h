#pragma once

#include <afxwin.h>

#include <functional>

namespace mfc_internal {

void addPermanent(HWND hWnd, CWnd* pWnd);
void removePermanent(HWND hWnd);
CWnd* findPermanent(HWND hWnd);

// Runs create (which makes one window) with wnd attached to the first window made on this
// thread meanwhile, before that window's first message, and subclassed to AfxWndProc.
HWND createAttached(CWnd* wnd, const std::function<HWND()>& create);

} // namespace mfc_internal
