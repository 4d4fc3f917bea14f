// A link of a connected project that the board or the network closed. The transfer that met the
// closed link reports it with the number of the connection the link was made in; the project then
// disconnects itself on a thread of its own (the transfer's thread is inside a transaction that
// the disconnect cancels), unless it was disconnected or connected anew meanwhile, or the link
// object let its connection go (its feature was disconnected, and maybe connected again, by a
// client). IsConnected and the tray then tell what is true, and the next Connect makes every link
// afresh. A link that can tell its closing without a transfer is also looked at while nobody reads
// (watchLinkClosing), so a board that hangs up shows as lost within a second.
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

// Whether a link of the project's connection `connection` may be looked at now: Look while the
// project is connected in it and runs no open transaction (a look then falls between no two
// transfers of a user's transaction), Wait while it is not so, Done once the connection is no
// longer the current one or the object is no project of this server.
enum class LinkTurn { Look, Wait, Done };
LinkTurn turnToLook(IKV_Project* project, long connection) noexcept;

// A link that can tell without a transfer whether the board or the network closed it.
class WatchedLink {
public:
    virtual ~WatchedLink() = default;
    // One look, on the link watch's thread; a link that finds itself closed reports it
    // (reportLinkClosed). False ends the watch of this link.
    virtual bool look() noexcept = 0;
};

// Looks at the link four times a second from now on, on a server thread of its own, until its
// look returns false or its last owner lets it go: the watch holds a weak reference only, and
// none to any server object between looks, so it keeps nothing alive. The thread runs while any
// link is watched, and ends before the process's statics go.
void watchLinkClosing(const std::weak_ptr<WatchedLink>& link);

} // namespace CKavrel
