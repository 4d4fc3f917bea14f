// The listener that forwards the chip's prints to the client's terminal.
#pragma once

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"

#include <atlbase.h>

namespace Kavrel {

// A listener writing each print, unchanged, to the terminal. It lives in the creating thread's
// apartment and holds the terminal, so the core's calls reach the terminal on that thread.
ATL::CComPtr<IKV_PrintListener> createPrintListener(ITerminal* terminal);

} // namespace Kavrel
