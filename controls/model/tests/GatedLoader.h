// A loader of one worker that a test can hold at a gate: the blocks queued behind the gate
// stay unloaded until it opens. It counts the tasks added and tells of every finished task.
#pragma once

#include <kcl/TaskGroup.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ctltest {

class GatedLoader : public kcl::TaskGroup {
public:
    GatedLoader();
    ~GatedLoader() override;

    // Holds the worker, once it is free, until open (or a cancel); returns once it holds it.
    void close();
    void open();
    // Waits until that many tasks were added in all; false after the time-out.
    bool waitForAdded(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Called on the worker after each task has run, before the group lets go of it.
    void onFinished(std::function<void(const ztk::auto_ptr<kcl::Task>&)> callback);

protected:
    void onTaskAdded(ztk::auto_ptr<kcl::Task> task) override;
    void taskFinished(ztk::auto_ptr<kcl::Task> task) override;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_added = 0;
    bool m_open = true;
    bool m_gateRunning = false;
    std::function<void(const ztk::auto_ptr<kcl::Task>&)> m_onFinished;

    friend class GateTask;
};

} // namespace ctltest
