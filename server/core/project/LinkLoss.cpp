#include "LinkLoss.h"

#include "ProjectImp.h"
#include "ProjectList.h"
#include "thread/Thread.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/ScopedCoInitialize.h>
#include <ztk/auto_ptr.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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

constexpr auto kLookInterval = std::chrono::milliseconds(250);

// The looks at the watched links, on one server thread that runs while any link is watched. It
// holds each link only for its look, and is joined before the process's statics go.
class LinkWatch {
public:
    static LinkWatch& instance()
    {
        static LinkWatch watch;
        return watch;
    }
    ~LinkWatch()
    {
        ztk::auto_ptr<Looks> ended;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_closing = true;
            m_links.clear();
            ended = m_thread;
            m_thread.reset();
        }
        m_wake.notify_all();
        // Letting go of the thread waits for it.
    }

    void add(const std::weak_ptr<WatchedLink>& link)
    {
        ztk::auto_ptr<Looks> ended;
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_closing)
            return;
        m_links.push_back(link);
        if (m_running)
            return;
        try {
            ended = m_thread;
            m_thread = new Looks(*this);
            m_running = true;
            m_thread->start();
        } catch (...) {
            // without a thread the links are not looked at; their transfers still find a loss
            m_running = false;
            m_links.clear();
        }
    }

private:
    class Looks : public Thread {
    public:
        explicit Looks(LinkWatch& watch) : m_watch(watch) {}

    private:
        unsigned run() override
        {
            m_watch.run();
            return 0;
        }
        LinkWatch& m_watch;
    };

    // A look's disconnect starts on the loss disconnects: they are made first, so they go after.
    LinkWatch() { LossDisconnects::instance(); }

    void run()
    {
        const kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
        std::vector<std::shared_ptr<WatchedLink>> due;
        while (takeDue(due)) {
            for (const std::shared_ptr<WatchedLink>& link : due)
                if (!link->look())
                    forget(link);
            due.clear();
        }
    }

    // After the interval, the links still held; false, with the thread marked as ended in the
    // same hold of the lock (an add then starts a new one), once none is left or the watch closes.
    bool takeDue(std::vector<std::shared_ptr<WatchedLink>>& due)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_wake.wait_for(hold, kLookInterval, [this] { return m_closing; });
        std::erase_if(m_links, [](const std::weak_ptr<WatchedLink>& link) { return link.expired(); });
        if (m_closing || m_links.empty()) {
            m_running = false;
            return false;
        }
        for (const std::weak_ptr<WatchedLink>& link : m_links)
            if (std::shared_ptr<WatchedLink> held = link.lock())
                due.push_back(std::move(held));
        return true;
    }

    void forget(const std::shared_ptr<WatchedLink>& link)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        std::erase_if(m_links, [&link](const std::weak_ptr<WatchedLink>& watched) {
            return !watched.owner_before(link) && !link.owner_before(watched);
        });
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_closing = false;
    bool m_running = false;
    std::vector<std::weak_ptr<WatchedLink>> m_links;
    ztk::auto_ptr<Looks> m_thread;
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

LinkTurn turnToLook(IKV_Project* project, long connection) noexcept
{
    try {
        const IKV_Project2Ptr listed = listedProject(project);
        if (!listed)
            return LinkTurn::Done;
        ProjectImp* const implementation = implementationOf(listed);
        if (implementation->connectionNumber() != connection)
            return LinkTurn::Done;
        if (!implementation->connectedFlag() || implementation->runsTransaction())
            return LinkTurn::Wait;
        return LinkTurn::Look;
    } catch (...) {
        return LinkTurn::Wait;
    }
}

void watchLinkClosing(const std::weak_ptr<WatchedLink>& link)
{
    LinkWatch::instance().add(link);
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
