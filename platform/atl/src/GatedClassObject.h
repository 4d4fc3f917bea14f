// The class object that a local server registers in place of its own (atl/AtlIncomingCalls.h).
#pragma once

#include "atl/AtlModule.h"

namespace ATL {

// A new reference to the wrapper of `classObject` (an IClassFactory), or to `classObject` itself
// when it is none or memory is short.
IUnknown* gatedClassObject(IUnknown* classObject, CAtlModule& module) noexcept;

} // namespace ATL
