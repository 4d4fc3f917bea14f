/*
 * Blocks the single worker with a task that sleeps until the gate opens, so that a test can look
 * at blocks that are queued but not loaded. One mutex and one condition variable serve the gate,
 * the count of added tasks and the callback.
 */
#include "GatedLoader.h"

namespace ctltest {

class GateTask : public kcl::Task {
public:
    explicit GateTask(GatedLoader& loader) : m_loader(loader) {}

    void run() override
    {
        std::unique_lock<std::mutex> guard(m_loader.m_lock);
        m_loader.m_gateRunning = true;
        m_loader.m_changed.notify_all();
        // Wakes every 50 ms to look at the cancel flag, since a cancel does not notify this
        // condition variable.
        while (!m_loader.m_open && !isCancelled())
            m_loader.m_changed.wait_for(guard, std::chrono::milliseconds(50));
        m_loader.m_gateRunning = false;
    }

private:
    GatedLoader& m_loader;
};

GatedLoader::GatedLoader() : kcl::TaskGroup(1, COINIT_MULTITHREADED) {}

GatedLoader::~GatedLoader()
{
    // The gate opens first so that the worker can leave it. Stopping here, not only in the base
    // class, ends the worker while the members it uses still exist.
    open();
    stop();
}

void GatedLoader::close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = false;
    }
    addTask(new GateTask(*this));
    // Running, so that nothing queued later can pass it.
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_gateRunning || isStopping(); });
}

void GatedLoader::open()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
    }
    m_changed.notify_all();
}

bool GatedLoader::waitForAdded(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] { return m_added >= count; });
}

void GatedLoader::onFinished(std::function<void(const ztk::auto_ptr<kcl::Task>&)> callback)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_onFinished = std::move(callback);
}

// The gate is added like any other task and counts too: one close and two blocks make 3.
void GatedLoader::onTaskAdded(ztk::auto_ptr<kcl::Task>)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_added;
    }
    m_changed.notify_all();
}

void GatedLoader::taskFinished(ztk::auto_ptr<kcl::Task> task)
{
    // Copied out so that it runs without the lock; a callback may then call open or onFinished
    // without blocking itself.
    std::function<void(const ztk::auto_ptr<kcl::Task>&)> callback;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        callback = m_onFinished;
    }
    if (callback)
        callback(task);
    kcl::TaskGroup::taskFinished(task);
}

} // namespace ctltest
