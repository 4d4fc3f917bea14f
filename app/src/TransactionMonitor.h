// The watch over the core project's open transactions: a thread in the multithreaded apartment
// asks the project for them about every 700 ms (the first time after about 200 ms) and hands
// each list to one listener. Nothing is registered with the core: the GUI only polls.
#pragma once

#include <windows.h>

#include <vector>

#include "CKavrel7Pointers.h"
#include "kcl/GIT_Ptr.h"
#include "ztk/auto_ptr.h"
#include "ztk/thread_obj.h"

using TransactionList = std::vector<kcl::GIT_Ptr<IKV_Transaction>>;

class TransactionListener {
public:
    // On the monitor thread after every good pass, also with an empty list (no project, or a
    // disconnected one). The elements are usable on any thread; the list goes after the call.
    // Must not start or stop the calling monitor.
    virtual void onTransactions(const TransactionList& list) = 0;

protected:
    ~TransactionListener() = default;
};

class TransactionMonitorThread : public ztk::thread_obj {
public:
    // Registers the project (may be null) for the thread's apartment; on the creating thread.
    TransactionMonitorThread(IKV_Project* project, TransactionListener* listener);
    ~TransactionMonitorThread() override;

    // Ends the body at its next wait (at once during a wait, else after the current sleep).
    void requestStop();

protected:
    unsigned int run() override;

private:
    // One poll: the listener gets the list, or nothing when a core call fails.
    void poll(IKV_Project* project);

    kcl::GIT_Ptr<IKV_Project> project;
    TransactionListener* listener;
    HANDLE stopEvent;
    HANDLE wakeEvent;
};

class TransactionMonitor {
public:
    // The listener outlives the monitor.
    explicit TransactionMonitor(TransactionListener* listener);
    virtual ~TransactionMonitor();
    TransactionMonitor(const TransactionMonitor&) = delete;
    TransactionMonitor& operator=(const TransactionMonitor&) = delete;

    // Stops a running thread (waiting for it) and starts one watching the project (may be null;
    // the thread keeps its own reference).
    // A thread that cannot start is dropped silently: the listener is then never called.
    void start(IKV_Project* project);
    // Ends the thread and waits for it; without one it does nothing.
    void stop();

private:
    ztk::auto_ptr<TransactionMonitorThread> thread;
    CRITICAL_SECTION lock;
    TransactionListener* listener;
};
