// Tells the tray window whether some project of the server is connected: the registered
// message "MSG_PROJECT_CONNECTED" or "MSG_PROJECT_DISCONNECTED", posted without waiting.
#pragma once

namespace CKavrel {

// Reads the projects' connected flags without their locks, so that a project that holds its
// own lock (connecting, or disposing itself) never waits for another project's lock here.
void postConnectionState();

} // namespace CKavrel
