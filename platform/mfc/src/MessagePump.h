#pragma once

#include <afxwin.h>

namespace mfc_internal {

// Takes one message (blocking) and dispatches it: thread messages to the thread's map, the
// rest through PreTranslateMessage, TranslateMessage and DispatchMessage; then throws what a
// handler left at the window procedure. FALSE on WM_QUIT.
BOOL pumpMessage(MSG& msg, CWinThread* pThread);

} // namespace mfc_internal
