// The listener that forwards the chip's prints to the client's terminal.
#pragma once

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"

#include <atlbase.h>

namespace Kavrel {

// A listener writing to the terminal; null while the adapter has no listener class (the engine
// then forwards nothing). The terminal stays the terminal wrapper's.
ATL::CComPtr<IKV_PrintListener> createPrintListener(ITerminal* terminal);

} // namespace Kavrel
