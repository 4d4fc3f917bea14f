// The session's one serving CKavrel.exe. It holds the named presence mutex from the start of its
// start-up until it stops taking activations, and sets a named event once its class objects are
// registered. A second server that COM starts while the first one comes up stays until the
// first one serves, and a little longer: Wine's COM fails an activation whose started server
// ends before a class object is there, and it looks for the class object once a second.
#pragma once

#include <windows.h>

namespace CKavrel {

// The exit code of a server that left the session to the one that serves.
inline constexpr HRESULT kAnotherServerServes = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);

// true when this process holds the presence mutex (or it cannot be made) and serves. false when
// another server holds it: returns once that one serves and COM had time to find it, or after
// COM's own 30 s for a starting server; a holder that withdraws meanwhile hands it over.
bool takePresence() noexcept;

// Marks the class objects as registered.
void announceServing() noexcept;

// Marks them as revoked for a while and keeps the presence: a server starting meanwhile waits
// for this one to serve again or to withdraw.
void pauseServing() noexcept;

// Lets the next server take over; any thread, any number of times.
void withdrawPresence() noexcept;

} // namespace CKavrel
