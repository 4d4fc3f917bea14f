/*
 * Gives a thread a loop that fetches tasks, executes them and reports them done, until getNextTask
 * returns null or quitting is requested. Derived classes supply the tasks through getNextTask and
 * learn of progress through taskDone and finishing. run wraps the loop in COM initialisation and
 * turns an escaping exception into the thread's exit code.
 */
#include "kcl/TaskThread.h"

#include "kcl/ScopedCoInitialize.h"

#include <ztk/exception.h>
#include <ztk/single_lock.h>
#include <ztk/string.h>

#include <exception>

namespace kcl {

TaskThread::TaskThread(DWORD comFlags)
    : ztk::thread_obj(ztk::auto_ptr<ztk::logger>(), ztk::string("")), m_comFlags(comFlags), m_quit(false)
{
}

TaskThread::~TaskThread() = default;

void TaskThread::requestQuit()
{
    ztk::single_lock guard(m_quitLock, true);
    m_quit = true;
}

bool TaskThread::isQuitRequested() const
{
    ztk::single_lock guard(m_quitLock, true);
    return m_quit;
}

unsigned int TaskThread::run()
{
    // A failed initialisation is not reported: the tasks run regardless.
    ScopedCoInitialize com(m_comFlags);
    // Runs on every way out of the loop, before the apartment goes.
    struct Finish {
        TaskThread& thread;
        ~Finish()
        {
            try {
                thread.finishing();
            } catch (...) {
            }
        }
    } finish{*this};
    try {
        return runTasks();
    } catch (unsigned int code) {
        return code;
    } catch (unsigned long code) {
        return static_cast<unsigned int>(code);
    } catch (const std::exception&) {
        return static_cast<unsigned int>(-1);
    } catch (const ztk::exception&) {
        return static_cast<unsigned int>(-1);
    } catch (...) {
        return GetLastError();
    }
}

unsigned int TaskThread::runTasks()
{
    // Looked at only between tasks: requestQuit does not interrupt a running task, and a wait
    // inside getNextTask has to be ended by other means, as TaskGroup does with m_stop.
    while (!isQuitRequested()) {
        ztk::auto_ptr<Task> task = getNextTask();
        if (!task)
            break;
        task->execute();
        taskDone(task);
    }
    return 0;
}

} // namespace kcl
