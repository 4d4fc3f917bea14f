// A fixed set of worker threads, each in the COM apartment the group was given, taking tasks
// from one queue. Tasks are queued at the front or the back, cancelled, waited for, and the
// group can be stopped once, which cancels everything and joins the workers.
#pragma once

#include "kcl/Task.h"
#include "kcl/TaskThread.h"

#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/event.h>
#include <ztk/ref_obj.h>

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace kcl {

class TaskGroup : public ztk::ref_obj {
public:
    // Starts threadCount workers at once (none for 0 or less: tasks then stay queued).
    TaskGroup(int threadCount, DWORD comFlags);
    // Stops the group. A derived group stops it in its own destructor if its hooks must run.
    ~TaskGroup() override;

    // False, queueing nothing, for an empty task or a stopping group.
    bool addTask(ztk::auto_ptr<Task> task, bool atFront = false);
    // Waits for a task; empty once the group stops. Called by the workers.
    ztk::auto_ptr<Task> getNextTask();

    void cancelAllTasks();
    // Returns once every task queued or running at the call has left the group. It does not
    // wait on the tasks' own finished signals, which a caller may already have consumed.
    void waitAllTasks();
    // Returns at once when the task is neither queued nor running here.
    void waitTask(ztk::auto_ptr<Task> task);
    // A task must not stop or wait for its own group from inside run: it would wait for itself.
    void stop();
    bool isIdle();
    bool isStopping();

protected:
    virtual void onTaskAdded(ztk::auto_ptr<Task> task);
    // Called by a worker once the task has run.
    virtual void taskFinished(ztk::auto_ptr<Task> task);
    // Called by each worker on its own thread after its last task, its COM apartment still up:
    // what the workers keep for that apartment is released here. A derived group that uses it
    // stops the group in its own destructor.
    virtual void workerEnding();

private:
    class TaskGroupThread;
    using TaskSet = std::set<ztk::auto_ptr<Task>>;

    TaskSet queuedAndRunningTasks();
    bool holdsAnyOf(const TaskSet& tasks);
    void announceChange();

    ztk::event m_stop;
    std::deque<ztk::auto_ptr<Task>> m_queue;
    TaskSet m_running;
    ztk::event m_tasksAvailable;
    ztk::crit_sect m_queueLock;
    std::vector<ztk::auto_ptr<TaskThread>> m_workers;
    ztk::crit_sect m_workersLock;
    // Counts the tasks leaving the group, for waitAllTasks.
    std::mutex m_changeLock;
    std::condition_variable m_changed;
    unsigned long m_changes = 0;
};

} // namespace kcl
