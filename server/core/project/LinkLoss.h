// A link of a connected project that the board or the network closed. The transfer that met the
// closed link reports it with the number of the connection the link was made in; the project then
// disconnects itself on a thread of its own (the transfer's thread is inside a transaction that
// the disconnect cancels), unless it was disconnected or connected anew meanwhile. IsConnected and
// the tray then tell what is true, and the next Connect makes every link afresh.
#pragma once

#include "ServerPointers.h"

#include <string>

namespace CKavrel {

// The number of the project's current connection: each connect counts one. 0 for no project and
// for an object that is no project of this server.
long connectionNumberOf(IKV_Project* project) noexcept;

// The project's link made in `connection` is gone for the reason `cause` (logged).
void reportLinkClosed(IKV_Project* project, long connection, const std::wstring& cause) noexcept;

} // namespace CKavrel
