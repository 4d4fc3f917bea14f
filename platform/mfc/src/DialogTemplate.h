#pragma once

#include <afxwin.h>

namespace mfc_internal {

// The dialog template lpszTemplateName along the resource chain of the current module state
// and the module that holds it; null when missing.
LPCDLGTEMPLATEA findDialogTemplate(LPCSTR lpszTemplateName, HINSTANCE& hInstance);

// Makes the window of lpDialogTemplate for wnd, attached before its first message and run by
// AfxDlgProc; null when it cannot be made. An exception of WM_INITDIALOG is thrown again here.
HWND createDialogAttached(CWnd* wnd, LPCDLGTEMPLATEA lpDialogTemplate, HWND hWndParent, HINSTANCE hInstance);

} // namespace mfc_internal
