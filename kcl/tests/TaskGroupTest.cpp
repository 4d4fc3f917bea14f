// Tasks on worker threads: queue order, cancelling, waiting and stopping.
#include "kcl/TaskGroup.h"

#include <ztk/event.h>
#include <ztk/exception.h>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The order in which tasks ran, shared by the tasks of one test.
class RunOrder {
public:
    void add(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_names.push_back(name);
    }
    // Returns a copy, so the caller can read it without the lock while workers go on adding.
    std::vector<std::string> names()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_names;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_names;
};

class RecordingTask : public kcl::Task {
public:
    // Keeps only a reference to the order, so each test declares its RunOrder before the group and
    // the tasks, to be destroyed after them.
    RecordingTask(RunOrder& order, std::string name) : m_order(order), m_name(std::move(name)) {}

    void run() override
    {
        m_order.add(m_name);
        m_ran = true;
    }
    // Gets false for a task cancelled in the queue and true for one already running. The tests
    // read the reports right after cancel returns, so the call must have been made by then.
    void onCancel(bool wasRunning) override { m_cancelReports.push_back(wasRunning); }

    bool ran() const { return m_ran; }
    std::vector<bool> cancelReports() const { return m_cancelReports; }

private:
    RunOrder& m_order;
    std::string m_name;
    bool m_ran = false;
    std::vector<bool> m_cancelReports;
};

// Holds its worker until released, or until cancelled when it watches for that.
class BlockingTask : public RecordingTask {
public:
    BlockingTask(RunOrder& order, std::string name, bool stopsOnCancel = false)
        : RecordingTask(order, std::move(name)), m_started(false, true), m_release(false, true),
          m_stopsOnCancel(stopsOnCancel)
    {
    }

    // The name is recorded before the started signal, so whoever waits for the start finds it in
    // the order. The release is waited for in slices of 5 ms to look for a cancel in between;
    // without stopsOnCancel a cancel does not end the loop. The returned mark comes last, on both
    // ways out.
    void run() override
    {
        RecordingTask::run();
        m_started.set();
        while (!m_release.lock(5)) {
            if (m_stopsOnCancel && isCancelled())
                break;
        }
        m_returned = true;
    }

    // A failed assertion here leaves only this function; the calling test goes on.
    void waitUntilStarted() { ASSERT_TRUE(m_started.lock(10000)); }
    void release() { m_release.set(); }
    bool returned() const { return m_returned; }

private:
    ztk::event m_started;
    ztk::event m_release;
    bool m_stopsOnCancel;
    volatile bool m_returned = false;
};

class ThrowingTask : public kcl::Task {
public:
    // Starts out released, so run throws at once unless holdUntilReleased was called before the
    // task was queued.
    ThrowingTask() : m_release(true, true) {}
    // Keeps run from ending until release, so that a waiter can be in place first.
    void holdUntilReleased() { m_release.reset(); }
    void release() { m_release.set(); }
    void run() override
    {
        // The limit lets the worker go on even if nobody releases the task.
        m_release.lock(10000);
        throw std::runtime_error("task failure");
    }

private:
    ztk::event m_release;
};

class ApartmentTask : public kcl::Task {
public:
    void run() override { CoGetApartmentType(&type, &qualifier); }
    // Neither expected apartment type, so a query that never ran can't pass for a right answer.
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
};

} // namespace

TEST(TaskGroup, TakesTasksInQueueOrderWithFrontFirst)
{
    RunOrder order;
    // With one worker, held by the blocker, the other tasks must all wait in the queue, and the
    // order they run in is the queue's alone.
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(1, COINIT_MULTITHREADED));
    ztk::auto_ptr<BlockingTask> blocker(new BlockingTask(order, "blocker"));
    ASSERT_TRUE(group->addTask(blocker.get()));
    blocker->waitUntilStarted();
    for (const char* name : {"a", "b"})
        ASSERT_TRUE(group->addTask(new RecordingTask(order, name)));
    // The second argument puts the task ahead of "a" and "b", but it can't overtake the blocker,
    // which is already running.
    ASSERT_TRUE(group->addTask(new RecordingTask(order, "front"), true));
    EXPECT_FALSE(group->isIdle());
    blocker->release();
    group->waitAllTasks();
    // The group may turn idle a little after the last task is done, so this polls for about a
    // second instead of checking once.
    for (int i = 0; i < 200 && !group->isIdle(); ++i)
        Sleep(5);
    EXPECT_TRUE(group->isIdle());
    EXPECT_EQ((std::vector<std::string>{"blocker", "front", "a", "b"}), order.names());
}

TEST(TaskGroup, ManyWorkersRunEveryTaskOnce)
{
    RunOrder order;
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(4, COINIT_MULTITHREADED));
    std::vector<ztk::auto_ptr<RecordingTask>> tasks;
    for (int i = 0; i < 50; ++i) {
        tasks.emplace_back(new RecordingTask(order, std::to_string(i)));
        group->addTask(tasks.back());
    }
    group->waitAllTasks();
    // Four workers may finish in any order, so only the number is checked; with each of the 50
    // tasks completed below, none ran twice.
    EXPECT_EQ(50u, order.names().size());
    // The group's wait leaves each task's finished signal to the task's own waiter.
    for (const auto& task : tasks) {
        EXPECT_TRUE(task->isCompleted());
        EXPECT_TRUE(task->isFinished());
    }
}

TEST(TaskGroup, ATaskCancelledWhileQueuedFinishesAtOnceAndNeverRuns)
{
    RunOrder order;
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(1, COINIT_MULTITHREADED));
    ztk::auto_ptr<BlockingTask> blocker(new BlockingTask(order, "blocker"));
    group->addTask(blocker.get());
    blocker->waitUntilStarted();
    // The only worker is held, so this task is sure to be still in the queue when it is cancelled.
    ztk::auto_ptr<RecordingTask> queued(new RecordingTask(order, "queued"));
    group->addTask(queued);

    queued->cancel();
    EXPECT_TRUE(queued->isCancelled());
    EXPECT_TRUE(queued->isFinished());
    EXPECT_EQ(std::vector<bool>{false}, queued->cancelReports());

    blocker->release();
    group->waitAllTasks();
    // Waiting for idle gives the worker time to pass the cancelled task, so that a wrong late run
    // would show below.
    for (int i = 0; i < 200 && !group->isIdle(); ++i)
        Sleep(5);
    EXPECT_FALSE(queued->ran());
    // Finished but not completed: the signal releases waiters, while completion needs a run that
    // ended.
    EXPECT_FALSE(queued->isCompleted());
    EXPECT_EQ(std::vector<std::string>{"blocker"}, order.names());
}

TEST(TaskGroup, ATaskCancelledWhileRunningIsToldAndWaitedFor)
{
    RunOrder order;
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(2, COINIT_MULTITHREADED));
    // Must stop on cancel: nobody releases it, so waitAllTasks would otherwise never return.
    ztk::auto_ptr<BlockingTask> running(new BlockingTask(order, "running", true));
    group->addTask(running.get());
    running->waitUntilStarted();

    running->cancel();
    EXPECT_EQ(std::vector<bool>{true}, running->cancelReports());
    group->waitAllTasks();
    EXPECT_TRUE(running->returned());
    // A cancel during the run doesn't take the completion away, since run did come to its end.
    EXPECT_TRUE(running->isCompleted());
}

TEST(TaskGroup, WaitsStopAndRefusals)
{
    RunOrder order;
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(2, COINIT_MULTITHREADED));
    ztk::auto_ptr<RecordingTask> stranger(new RecordingTask(order, "stranger"));
    group->waitTask(stranger);  // not in the group: returns at once
    EXPECT_FALSE(group->addTask(ztk::auto_ptr<kcl::Task>()));

    ztk::auto_ptr<ThrowingTask> throwing(new ThrowingTask);
    throwing->holdUntilReleased();
    group->addTask(throwing);
    // A task that ends before waitTask looks is no longer in the group: hold it until the wait
    // has had time to begin.
    std::thread releaser([&] {
        Sleep(200);
        throwing->release();
    });
    group->waitTask(throwing);
    releaser.join();
    // An exception from run still counts as an end, so the waiter is released and the task is
    // completed.
    EXPECT_TRUE(throwing->isCompleted());
    // The finished signal went to waitTask.
    EXPECT_FALSE(throwing->isFinished());

    EXPECT_FALSE(group->isStopping());
    group->stop();
    EXPECT_TRUE(group->isStopping());
    // After stop the group refuses even a valid task that it has never seen.
    EXPECT_FALSE(group->addTask(stranger));
    EXPECT_FALSE(stranger->ran());
}

TEST(TaskGroup, StopCancelsQueuedAndRunningTasks)
{
    RunOrder order;
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(1, COINIT_APARTMENTTHREADED));
    ztk::auto_ptr<BlockingTask> running(new BlockingTask(order, "running", true));
    ztk::auto_ptr<RecordingTask> queued(new RecordingTask(order, "queued"));
    group->addTask(running.get());
    running->waitUntilStarted();
    group->addTask(queued);
    group->stop();
    // True right after stop, so stop must wait for the running task and not only ask it to end.
    EXPECT_TRUE(running->returned());
    EXPECT_EQ(std::vector<bool>{true}, running->cancelReports());
    EXPECT_EQ(std::vector<bool>{false}, queued->cancelReports());
    EXPECT_FALSE(queued->ran());
}

TEST(TaskGroup, StopAfterWaitingForATaskDoesNotWaitForItAgain)
{
    // The owner consumed the finished signal; the worker may not have reported the task done
    // yet when stop looks at the running tasks.
    RunOrder order;
    // The case depends on timing, so it is tried repeatedly; a stop that waited for the consumed
    // signal would hang.
    for (int round = 0; round < 20; ++round) {
        ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(1, COINIT_MULTITHREADED));
        ztk::auto_ptr<RecordingTask> task(new RecordingTask(order, "once"));
        group->addTask(task);
        task->wait();
        group->stop();
    }
    EXPECT_EQ(20u, order.names().size());
}

TEST(TaskGroup, WithoutWorkersTasksStayQueued)
{
    RunOrder order;
    ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(0, COINIT_MULTITHREADED));
    ztk::auto_ptr<RecordingTask> task(new RecordingTask(order, "never"));
    EXPECT_TRUE(group->addTask(task));
    Sleep(20);
    EXPECT_FALSE(group->isIdle());
    EXPECT_FALSE(task->ran());
    // Drops the only reference to the group. The test's own reference keeps the task alive to be
    // looked at afterwards.
    group.reset();  // stop cancels it
    EXPECT_TRUE(task->isCancelled());
}

TEST(TaskGroup, WorkersRunInTheGroupsApartment)
{
    for (DWORD flags : {static_cast<DWORD>(COINIT_APARTMENTTHREADED), static_cast<DWORD>(COINIT_MULTITHREADED)}) {
        ztk::auto_ptr<kcl::TaskGroup> group(new kcl::TaskGroup(1, flags));
        ztk::auto_ptr<ApartmentTask> task(new ApartmentTask);
        group->addTask(task);
        // The worker writes the type, so it may be read only after this wait.
        task->wait();
        if (flags == COINIT_MULTITHREADED)
            EXPECT_EQ(APTTYPE_MTA, task->type);
        else  // the process's first single-threaded apartment is its main one
            EXPECT_TRUE(task->type == APTTYPE_STA || task->type == APTTYPE_MAINSTA) << task->type;
    }
}

// Records, on each worker's way out, its thread and whether its apartment still stands.
class EndingGroup : public kcl::TaskGroup {
public:
    EndingGroup() : kcl::TaskGroup(2, COINIT_APARTMENTTHREADED) {}
    // The workers must end here, while this class's members and its workerEnding still exist; by
    // the time the base destructor runs, both are gone.
    ~EndingGroup() override { stop(); }

    std::vector<DWORD> threads;
    std::vector<bool> apartmentUp;

protected:
    // Several workers may end at once, hence the lock. The test reads the two lists without it,
    // which is right only after stop.
    void workerEnding() override
    {
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        std::lock_guard<std::mutex> guard(m_lock);
        threads.push_back(GetCurrentThreadId());
        apartmentUp.push_back(SUCCEEDED(CoGetApartmentType(&type, &qualifier)));
    }

private:
    std::mutex m_lock;
};

TEST(TaskGroup, EachWorkerEndsOnItsOwnThreadInItsApartment)
{
    // Two workers but one task, so a worker that never ran anything has to report its end too.
    ztk::auto_ptr<EndingGroup> group(new EndingGroup);
    ztk::auto_ptr<ApartmentTask> task(new ApartmentTask);
    group->addTask(task);
    task->wait();
    group->stop();
    ASSERT_EQ(group->threads.size(), 2u) << "once per worker";
    EXPECT_NE(group->threads[0], group->threads[1]);
    for (DWORD thread : group->threads)
        EXPECT_NE(thread, GetCurrentThreadId());
    EXPECT_EQ(group->apartmentUp, (std::vector<bool>{true, true}));
}

TEST(Task, ExecuteOnTheCallingThreadAndWaitConsumesTheSignal)
{
    RunOrder order;
    ztk::auto_ptr<RecordingTask> task(new RecordingTask(order, "direct"));
    EXPECT_FALSE(task->isFinished());
    // Runs without a group, on the test's own thread, and must leave the same signal and
    // completion that a worker would.
    task->execute();
    task->wait();
    EXPECT_FALSE(task->isFinished());
    EXPECT_TRUE(task->isCompleted());
}

namespace {

// A worker fed from a list, to see the exit code its body leaves.
class ListWorker : public kcl::TaskThread {
public:
    // Chooses what getNextTask does once the task given to the constructor, if there is one, has
    // been handed out.
    enum class End { emptyTask, throwNumber, throwStd, throwZtk, throwOther };
    ListWorker(End end, kcl::Task* task) : kcl::TaskThread(COINIT_MULTITHREADED), m_end(end), m_task(task) {}

    std::vector<kcl::Task*> done;

protected:
    ztk::auto_ptr<kcl::Task> getNextTask() override
    {
        if (m_task) {
            // Cleared before it is returned, so the second call goes on to the chosen end.
            kcl::Task* next = m_task;
            m_task = nullptr;
            return next;
        }
        switch (m_end) {
        case End::throwNumber: throw 7u;
        case End::throwStd: throw std::runtime_error("x");
        case End::throwZtk: throw ztk::memory_exception(ztk::memory_exception::null_pointer, "x");
        case End::throwOther:
            // Set just before the throw, because for an exception of unknown type the worker's
            // exit code is taken from the thread's last error.
            SetLastError(ERROR_INVALID_DATA);
            throw 1.5;
        case End::emptyTask: break;
        }
        // An empty pointer tells the worker that there is no more work, and it ends with code 0.
        return {};
    }
    // Stores plain pointers that keep nothing alive; the test holds its own reference while it
    // compares them.
    void taskDone(ztk::auto_ptr<kcl::Task> task) override { done.push_back(task.get()); }

private:
    End m_end;
    kcl::Task* m_task;
};

DWORD exitCodeOf(ListWorker::End end, std::vector<kcl::Task*>* done = nullptr, kcl::Task* task = nullptr)
{
    ztk::auto_ptr<ListWorker> worker(new ListWorker(end, task));
    worker->start();
    worker->wait();
    // A value that no case expects, so a failed query is noticed.
    DWORD code = 12345;
    GetExitCodeThread(worker->get_handle(), &code);
    // Copied out here because the worker goes away with this function.
    if (done)
        *done = worker->done;
    return code;
}

} // namespace

TEST(TaskThread, ExitCodeTellsHowTheWorkerEnded)
{
    RunOrder order;
    ztk::auto_ptr<RecordingTask> task(new RecordingTask(order, "one"));
    std::vector<kcl::Task*> done;
    // The worker gets the task first and the empty pointer second, so both the report of the task
    // and the normal exit are seen.
    EXPECT_EQ(0u, exitCodeOf(ListWorker::End::emptyTask, &done, task.get()));
    EXPECT_EQ(std::vector<kcl::Task*>{task.get()}, done);
    EXPECT_TRUE(task->ran());
    EXPECT_EQ(7u, exitCodeOf(ListWorker::End::throwNumber));
    // Both exception classes end in the same code, -1 read as a DWORD, while a thrown number
    // becomes the exit code itself.
    EXPECT_EQ(0xFFFFFFFFu, exitCodeOf(ListWorker::End::throwStd));
    EXPECT_EQ(0xFFFFFFFFu, exitCodeOf(ListWorker::End::throwZtk));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), exitCodeOf(ListWorker::End::throwOther));
}
