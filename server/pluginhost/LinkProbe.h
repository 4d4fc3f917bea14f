// What a plug-in connection object shares with its project's link-loss handling (LinkLoss.h):
// the report of its link's loss, the count of its transfers under way, and, for a link whose
// plug-in can tell its closing without a transfer, the link watch's looks at it.
//
// A look runs only while no transfer of the link is under way and the project runs no open
// transaction (one that begins meanwhile does not wait for it: a transfer only counts itself
// here, and the plug-in's look takes no lock that its transfers hold while they move bytes).
// Between looks the probe is held by its connection object alone.
#pragma once

#include "PluginProxy.h"

#include "ServerPointers.h"
#include "project/LinkLoss.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace CKavrel {

class LinkProbe : public WatchedLink, public std::enable_shared_from_this<LinkProbe> {
public:
    // The project object whose project's connection `connection` the link was made in.
    LinkProbe(IKV_ProjectObject* owner, long connection);

    // A transfer of the link under way.
    class Transfer {
    public:
        explicit Transfer(LinkProbe* probe) noexcept : m_probe(probe)
        {
            if (m_probe)
                ++m_probe->m_transfers;
        }
        ~Transfer()
        {
            if (m_probe)
                --m_probe->m_transfers;
        }
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;

    private:
        LinkProbe* m_probe;
    };

    // The link is gone for the reason `cause` (logged): reported to the owner's project.
    void reportClosed(const std::wstring& cause) noexcept;

    // From a connect on: the link watch looks at the plug-in connection, named `name` in the
    // report, through the stream read's look (PluginProxy::lookAtStream).
    void lookAtStream(const PluginPtr& proxy, int connection, const std::wstring& name);
    // Before the connection is disconnected or released: no look comes after, and one under
    // way is waited for (it makes no transfer and never waits itself).
    void stopLooking() noexcept;
    // The object's final release: no more looks, and neither the owner nor the link counts.
    void release() noexcept;

    bool look() noexcept override;

private:
    IKV_ProjectObjectPtr owner();
    void report(IKV_Project* project, const std::wstring& cause) noexcept;

    const long m_connection;
    const LinkStatePtr m_state = std::make_shared<LinkState>();
    std::atomic<int> m_transfers{0};

    std::mutex m_ownerLock;
    IKV_ProjectObjectPtr m_owner;

    // A look's plug-in call, against the end of the looks.
    std::mutex m_lookLock;
    PluginPtr m_proxy;          // null while the link is not looked at
    int m_handle = -1;
    std::wstring m_name;
    bool m_watched = false;     // handed to the link watch (once)
    bool m_cannotTell = false;  // the plug-in's look told nothing
    bool m_released = false;
};

} // namespace CKavrel
