/*
 * Spreads queued tasks over worker threads created by the constructor. addTask puts a task in
 * m_queue and signals m_tasksAvailable; a worker takes it in getNextTask, which moves it to
 * m_running, and hands it back through taskFinished. m_queueLock guards both collections, while
 * m_changes and m_changed tell waiters that tasks have left them. stop closes the queue, cancels
 * what is held and joins the workers, so a task of the group must not call it: it would wait for
 * itself.
 */
#include "kcl/TaskGroup.h"

#include <ztk/single_lock.h>

#include <algorithm>
#include <stdexcept>

namespace kcl {

// A worker serving its group; the group outlives it (stop joins every worker).
class TaskGroup::TaskGroupThread : public TaskThread {
public:
    TaskGroupThread(TaskGroup& owner, DWORD comFlags) : TaskThread(comFlags), m_owner(&owner) {}

protected:
    ztk::auto_ptr<Task> getNextTask() override { return m_owner->getNextTask(); }
    void taskDone(ztk::auto_ptr<Task> task) override { m_owner->taskFinished(task); }
    void finishing() override { m_owner->workerEnding(); }

private:
    TaskGroup* m_owner;
};

TaskGroup::TaskGroup(int threadCount, DWORD comFlags) : m_stop(false, true), m_tasksAvailable(false, true)
{
    try {
        for (int i = 0; i < threadCount; ++i) {
            ztk::auto_ptr<TaskThread> worker(new TaskGroupThread(*this, comFlags));
            {
                ztk::single_lock guard(m_workersLock, true);
                // Listed before it starts, so a thread never runs without stop being able to find
                // it.
                m_workers.push_back(worker);
            }
            worker->start();
        }
    } catch (...) {
        // Workers already running point at this group: they must end before it goes.
        stop();
        throw;
    }
}

TaskGroup::~TaskGroup()
{
    try {
        stop();
    } catch (...) {
    }
}

bool TaskGroup::addTask(ztk::auto_ptr<Task> task, bool atFront)
{
    if (!task || isStopping())
        return false;
    m_tasksAvailable.reset();
    {
        ztk::single_lock guard(m_queueLock, true);
        // Checked again under the lock: a task queued after stop collected the queue would
        // never run, and stop would wait for it for ever.
        if (isStopping())
            return false;
        if (atFront)
            m_queue.push_front(task);
        else
            m_queue.push_back(task);
    }
    try {
        onTaskAdded(task);
    } catch (...) {
    }
    m_tasksAvailable.set();
    return true;
}

ztk::auto_ptr<Task> TaskGroup::getNextTask()
{
    const HANDLE events[] = {m_stop.get_handle(), m_tasksAvailable.get_handle()};
    for (;;) {
        const DWORD signalled = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        // With both events signalled the wait reports the lower index, so stopping wins over
        // queued tasks.
        if (signalled == WAIT_OBJECT_0)
            return {};
        if (signalled != WAIT_OBJECT_0 + 1)
            throw std::runtime_error("TaskGroup::getNextTask, ::WaitForMultipleObjects failed");
        ztk::single_lock guard(m_queueLock, true);
        // Another worker may have emptied the queue between the signal and the lock.
        if (m_queue.empty()) {
            m_tasksAvailable.reset();
            continue;
        }
        ztk::auto_ptr<Task> task = m_queue.front();
        m_queue.pop_front();
        // Done under the same lock as the pop: a waiter never finds the task in neither collection
        // and takes it for finished.
        m_running.insert(task);
        if (m_queue.empty())
            m_tasksAvailable.reset();
        return task;
    }
}

TaskGroup::TaskSet TaskGroup::queuedAndRunningTasks()
{
    // The caller must hold m_queueLock.
    TaskSet tasks(m_running);
    tasks.insert(m_queue.begin(), m_queue.end());
    return tasks;
}

void TaskGroup::cancelAllTasks()
{
    TaskSet tasks;
    {
        ztk::single_lock guard(m_queueLock, true);
        tasks = queuedAndRunningTasks();
        m_queue.clear();
    }
    // These tasks left the queue without passing through taskFinished, so waiters are told here.
    announceChange();
    // Runs outside m_queueLock, so an onCancel that calls back into the group can take it.
    for (const ztk::auto_ptr<Task>& task : tasks) {
        try {
            task->cancel();
        } catch (...) {
        }
    }
}

void TaskGroup::waitAllTasks()
{
    // A snapshot: tasks added later are not waited for.
    TaskSet tasks;
    {
        ztk::single_lock guard(m_queueLock, true);
        tasks = queuedAndRunningTasks();
    }
    for (;;) {
        unsigned long seen;
        {
            std::lock_guard<std::mutex> guard(m_changeLock);
            // The count is read before the check: a task that leaves between the check and the
            // wait changes m_changes, so the predicate holds at once and the wake-up is not lost.
            seen = m_changes;
        }
        if (!holdsAnyOf(tasks))
            return;
        std::unique_lock<std::mutex> guard(m_changeLock);
        m_changed.wait(guard, [&] { return m_changes != seen; });
    }
}

bool TaskGroup::holdsAnyOf(const TaskSet& tasks)
{
    ztk::single_lock guard(m_queueLock, true);
    for (const ztk::auto_ptr<Task>& task : tasks) {
        if (m_running.count(task) != 0 || std::find(m_queue.begin(), m_queue.end(), task) != m_queue.end())
            return true;
    }
    return false;
}

void TaskGroup::announceChange()
{
    {
        std::lock_guard<std::mutex> guard(m_changeLock);
        ++m_changes;
    }
    m_changed.notify_all();
}

void TaskGroup::waitTask(ztk::auto_ptr<Task> task)
{
    // Returns at once for a task the group does not hold.
    if (holdsAnyOf({task}))
        task->wait();
}

void TaskGroup::stop()
{
    m_stop.set();
    cancelAllTasks();
    std::vector<ztk::auto_ptr<TaskThread>> workers;
    {
        ztk::single_lock guard(m_workersLock, true);
        workers = m_workers;
    }
    for (const ztk::auto_ptr<TaskThread>& worker : workers)
        worker->requestQuit();
    waitAllTasks();
    for (const ztk::auto_ptr<TaskThread>& worker : workers) {
        try {
            worker->wait();
        } catch (...) {
        }
    }
}

bool TaskGroup::isIdle()
{
    ztk::single_lock guard(m_queueLock, true);
    return m_queue.empty() && m_running.empty();
}

bool TaskGroup::isStopping()
{
    return m_stop.lock(0);
}

void TaskGroup::onTaskAdded(ztk::auto_ptr<Task>) {}

void TaskGroup::workerEnding() {}

void TaskGroup::taskFinished(ztk::auto_ptr<Task> task)
{
    {
        ztk::single_lock guard(m_queueLock, true);
        // Erased before the announcement, so a woken waiter sees the task gone.
        m_running.erase(task);
    }
    announceChange();
}

} // namespace kcl
