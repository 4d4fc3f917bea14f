// One stub of every interface that calls came in on, kept for the life of the process, so that
// Wine's COM never unregisters the interface from RPC while the process serves
// (atl/AtlIncomingCalls.h says why).
#pragma once

#include <windows.h>

namespace ATL::incomingCalls {

// Marshals a keeper object for the interface the first time it is named; later calls only look.
void keepStubOf(REFIID iid) noexcept;

} // namespace ATL::incomingCalls
