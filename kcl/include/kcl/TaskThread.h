// A worker that initialises COM for itself and runs the tasks it is given until told to quit.
#pragma once

#include "kcl/Task.h"

#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/thread_obj.h>

#include <windows.h>

namespace kcl {

class TaskThread : public ztk::thread_obj {
public:
    // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED.
    explicit TaskThread(DWORD comFlags);
    ~TaskThread() override;

    void requestQuit();
    bool isQuitRequested() const;

protected:
    // Exit code 0; a thrown 32-bit number as it stands; -1 for a std::exception or
    // ztk::exception; GetLastError() for anything else.
    unsigned int run() override;
    // An empty pointer ends the worker.
    virtual ztk::auto_ptr<Task> getNextTask() = 0;
    virtual void taskDone(ztk::auto_ptr<Task> task) = 0;
    // Called on the worker after its last task, while its COM apartment still stands.
    virtual void finishing() {}

private:
    unsigned int runTasks();

    DWORD m_comFlags;
    bool m_quit;
    mutable ztk::crit_sect m_quitLock;
};

} // namespace kcl
