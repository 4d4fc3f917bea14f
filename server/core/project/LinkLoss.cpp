#include "LinkLoss.h"

#include "ProjectImp.h"
#include "ProjectList.h"
#include "thread/Thread.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/ScopedCoInitialize.h>
#include <ztk/auto_ptr.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace CKavrel {
namespace {

// One disconnect after a lost link, on a server thread of its own.
class LossDisconnect : public Thread {
public:
    explicit LossDisconnect(std::function<void()> work) : m_work(std::move(work)) {}
    bool ended() const { return m_ended; }

private:
    unsigned run() override
    {
        m_work();
        m_ended = true;
        return 0;
    }

    std::function<void()> m_work;
    std::atomic<bool> m_ended{false};
};

// The disconnects that lost links started. Those that ended are let go (joined) as the next one
// starts, the rest before the process's statics go: a disconnect that outlived the program's own
// end would log into a log and release into lists already gone.
class LossDisconnects {
public:
    static LossDisconnects& instance()
    {
        static LossDisconnects disconnects;
        return disconnects;
    }
    ~LossDisconnects()
    {
        std::vector<ztk::auto_ptr<LossDisconnect>> left;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_closing = true;
            left.swap(m_running);
        }
        // Letting go of each waits for its thread.
    }
    // False when none can start: a thread the system refuses, or the process ending.
    bool start(std::function<void()> work)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_closing)
            return false;
        std::erase_if(m_running, [](const ztk::auto_ptr<LossDisconnect>& running) { return running->ended(); });
        try {
            ztk::auto_ptr<LossDisconnect> disconnect(new LossDisconnect(std::move(work)));
            disconnect->start();
            m_running.push_back(disconnect);
        } catch (...) {
            return false;
        }
        return true;
    }

private:
    std::mutex m_lock;
    bool m_closing = false;
    std::vector<ztk::auto_ptr<LossDisconnect>> m_running;
};

// The listed project that is the object, counted; null for anything else.
IKV_Project2Ptr listedProject(IKV_Project* project)
{
    if (!project)
        return nullptr;
    const IUnknownPtr identity(project);
    for (const IKV_ProjectPtr& listed : ProjectList::snapshot())
        if (IUnknownPtr(listed) == identity)
            return IKV_Project2Ptr(listed);
    return nullptr;
}

ProjectImp* implementationOf(const IKV_Project2Ptr& project)
{
    return static_cast<ProjectImp*>(project.GetInterfacePtr());
}

} // namespace

long connectionNumberOf(IKV_Project* project) noexcept
{
    try {
        const IKV_Project2Ptr listed = listedProject(project);
        return listed ? implementationOf(listed)->connectionNumber() : 0;
    } catch (...) {
        return 0;
    }
}

void reportLinkClosed(IKV_Project* project, long connection, const LinkStatePtr& link,
                      const std::wstring& cause) noexcept
{
    try {
        if (const IKV_Project2Ptr listed = listedProject(project); listed && link)
            implementationOf(listed)->linkClosed(connection, link, cause);
    } catch (...) {
        // a report that cannot be made leaves the project as it is
    }
}

void ProjectImp::linkClosed(long connection, const LinkStatePtr& link, const std::wstring& cause)
{
    if (!connectedFlag() || connection != m_connectionNumber || link->lossReported.exchange(true))
        return;
    kcl::Log::error(3, kcl::format(L"Project 0x%llx lost a link of its connection %ld and disconnects: %s",
                                   static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)), connection,
                                   cause.c_str())
                           .c_str());
    IKV_Project2Ptr self(static_cast<IKV_Project2*>(this));
    const bool started = LossDisconnects::instance().start([self, connection, link]() mutable {
        const kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
        implementationOf(self)->disconnectAfterLinkLoss(connection, *link);
        self = nullptr;
    });
    if (!started)
        link->lossReported = false;
}

void ProjectImp::disconnectAfterLinkLoss(long connection, const LinkState& link) noexcept
{
    try {
        // Held across the disconnect, so that no connect can come between the check and it.
        const ProjectLockHolder lock = m_state->lockOnly();
        if (m_state->isConnected() && connection == m_connectionNumber && link.standing)
            Disconnect();
    } catch (...) {
        // the project stays as it is; its next transfer meets the closed link again
    }
}

} // namespace CKavrel
