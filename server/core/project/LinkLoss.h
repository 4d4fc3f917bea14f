// A link of a connected project that the board or the network closed. The transfer that met the
// closed link reports it with the number of the connection the link was made in; the project then
// disconnects itself on a thread of its own (the transfer's thread is inside a transaction that
// the disconnect cancels), unless it was disconnected or connected anew meanwhile, or the link
// object let its connection go (its feature was disconnected, and maybe connected again, by a
// client). IsConnected and the tray then tell what is true, and the next Connect makes every link
// afresh.
#pragma once

#include "ServerPointers.h"

#include <atomic>
#include <memory>
#include <string>

namespace CKavrel {

// The number of the project's current connection: each connect counts one. 0 for no project and
// for an object that is no project of this server.
long connectionNumberOf(IKV_Project* project) noexcept;

// What the project knows of a link object that may report its loss.
struct LinkState {
    // Cleared when the object lets its connection go: a loss it reported then no longer counts.
    std::atomic<bool> standing{true};
    // Set by its first report: the others add nothing.
    std::atomic<bool> lossReported{false};
};
using LinkStatePtr = std::shared_ptr<LinkState>;

// The project's link made in `connection` is gone for the reason `cause` (logged).
void reportLinkClosed(IKV_Project* project, long connection, const LinkStatePtr& link,
                      const std::wstring& cause) noexcept;

} // namespace CKavrel
