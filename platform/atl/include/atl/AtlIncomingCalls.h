// The calls that reach this process's objects from other processes and apartments, as a COM
// channel hook sees their replies made (Wine tells a server's hooks nothing before a call runs:
// its ServerNotify comes only with extents a client hook sent).
//
// - Every interface a call came in on keeps one stub for the life of the process. Wine's COM
//   unregisters an interface from RPC when its last stub goes and waits for the calls on it to
//   end, holding the lock that every new stub takes. When that last stub goes at the end of a
//   call on it (its client let go of the object while the call ran), the thread waits for its
//   own call for ever, and every marshalling after it (an activation's class object, an [out]
//   object) waits for the lock: the server never answers again.
// - The gate of the idle exit. While it is closed, every call waits, once it has run, before its
//   reply until the gate opens; so a client that found the class objects just before they were
//   revoked (an activation is a look-up in the system's table, then calls: the first one a
//   RemAddRef on the server's activation object, then the one that gets the class object) is
//   held at its first call until the process decides: it serves it, or it was not there.
// - The class objects of a local server, registered through a wrapper that makes each object
//   under one lock of the module and refuses with CO_E_SERVER_STOPPING once the process decided
//   to leave (openForLeaving), so that no client gets an object of a server that leaves.
#pragma once

#include <windows.h>

namespace ATL::incomingCalls {

// Watches the process's incoming calls from now on; later calls do nothing. S_OK when the hook is
// registered.
HRESULT watch() noexcept;

// GetTickCount64 at the latest call's reply; 0 before the first.
ULONGLONG lastCallTick() noexcept;

// Closes the gate when no call came within the last quietMs; false (and the gate stays open)
// otherwise.
bool closeGate(DWORD quietMs) noexcept;

// Waits until a call is held at the closed gate, at most timeoutMs; true when one is.
bool waitForHeldCall(DWORD timeoutMs) noexcept;

// While the gate is closed, holds no call and `locks` (the module's lock count) is 0: opens it
// for good (calls are never held again, activations are refused) and returns true; the process
// leaves. false otherwise.
bool openForLeaving(const volatile LONG& locks) noexcept;

// An activation through a class object: one lock in `locks` for it, or CO_E_SERVER_STOPPING
// once openForLeaving decided.
HRESULT admitActivation(volatile LONG& locks) noexcept;

// Opens the gate: the held calls go on.
void openGate() noexcept;

} // namespace ATL::incomingCalls
