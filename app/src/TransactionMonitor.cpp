/*
 * Polls a project for its open transactions on a thread of its own and passes the lists to a
 * listener. TransactionMonitor owns at most one TransactionMonitorThread: start first ends the old
 * one, and stop signals, waits and lets go. The project enters the thread, and the transactions
 * leave it, as GIT_Ptr registrations, because interface pointers may not simply cross apartments.
 * Errors within a pass end in poll, so the loop goes on until a stop request, a failed wait or an
 * exception outside the pass.
 */
#include "TransactionMonitor.h"

#include <comdef.h>

#include "ErrorTexts.h"
#include "kcl/ScopedCoInitialize.h"

namespace {

constexpr DWORD kSleepMs = 200;
constexpr DWORD kWaitMs = 500;

// The critical section held for a scope.
class Entered {
public:
    explicit Entered(CRITICAL_SECTION& section) : section(section) { EnterCriticalSection(&section); }
    ~Entered() { LeaveCriticalSection(&section); }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

private:
    CRITICAL_SECTION& section;
};

// The array's elements as transactions registered for every thread.
TransactionList transactionsOf(SAFEARRAY* array)
{
    TransactionList list;
    LONG lower = 0;
    // An empty array has an upper bound one below its lower bound, so the loop does not run.
    LONG upper = -1;
    ErrorTexts::check(SafeArrayGetLBound(array, 1, &lower), nullptr, GUID_NULL);
    ErrorTexts::check(SafeArrayGetUBound(array, 1, &upper), nullptr, GUID_NULL);
    for (LONG index = lower; index <= upper; ++index) {
        // A new variant in each round frees the copy that SafeArrayGetElement made of the element.
        _variant_t element;
        ErrorTexts::check(SafeArrayGetElement(array, &index, &element), nullptr, GUID_NULL);
        IKV_TransactionPtr transaction(element);  // throws E_NOINTERFACE for anything else
        list.emplace_back(transaction.GetInterfacePtr());
    }
    return list;
}

// The project's open transactions; an empty list while it is not connected.
TransactionList openTransactions(IKV_Project* project)
{
    if (!project)
        return {};
    VARIANT_BOOL connected = VARIANT_FALSE;
    ErrorTexts::check(project->IsConnected(&connected), project, __uuidof(IKV_Project));
    if (connected != VARIANT_TRUE)
        return {};
    // The manager is a second interface of the project object. The smart pointer stays null when
    // the object lacks it, hence the explicit error below.
    IKV_TransactionManagerPtr manager(project);
    if (!manager)
        _com_issue_error(E_NOINTERFACE);
    SAFEARRAY* array = nullptr;
    ErrorTexts::check(manager->GetTransactions(&array), manager, __uuidof(IKV_TransactionManager));
    if (!array)
        return {};
    // The guard destroys the array even when an element makes transactionsOf throw halfway.
    struct Destroyed {
        SAFEARRAY* array;
        ~Destroyed() { SafeArrayDestroy(array); }
    } destroyed{array};
    return transactionsOf(array);
}

} // namespace

TransactionMonitorThread::TransactionMonitorThread(IKV_Project* project, TransactionListener* listener)
    : ztk::thread_obj(ztk::auto_ptr<ztk::logger>(), ztk::string()), project(project), listener(listener),
      stopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)), wakeEvent(CreateEventA(nullptr, FALSE, TRUE, nullptr))
{
}

TransactionMonitorThread::~TransactionMonitorThread()
{
    if (stopEvent)
        CloseHandle(stopEvent);
    if (wakeEvent)
        CloseHandle(wakeEvent);
}

void TransactionMonitorThread::requestStop()
{
    SetEvent(stopEvent);
}

unsigned int TransactionMonitorThread::run()
{
    try {
        // Declared before watched, so the project pointer is fetched inside the apartment and
        // released before it is left.
        kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
        IKV_ProjectPtr watched;
        watched.Attach(project.get());
        const HANDLE events[2] = {stopEvent, wakeEvent};
        for (;;) {
            // The sleep cannot be interrupted: a stop may take these 200 ms, or the rest of a
            // running poll as well.
            Sleep(kSleepMs);
            const DWORD woken = WaitForMultipleObjects(2, events, FALSE, kWaitMs);
            // With both events set the wait reports the lower index, so a stop wins over a poll.
            if (woken == WAIT_OBJECT_0)
                return 0;
            if (woken != WAIT_OBJECT_0 + 1 && woken != WAIT_TIMEOUT)
                return static_cast<unsigned int>(-1);
            poll(watched);
        }
    } catch (...) {
        return static_cast<unsigned int>(-1);
    }
}

void TransactionMonitorThread::poll(IKV_Project* watched)
{
    try {
        const TransactionList list = openTransactions(watched);
        // An exception thrown by the listener is swallowed here too and does not end the thread.
        listener->onTransactions(list);
    } catch (...) {
        // A failed pass reports nothing; the next one runs on the usual rhythm.
    }
}

TransactionMonitor::TransactionMonitor(TransactionListener* listener) : listener(listener)
{
    InitializeCriticalSection(&lock);
}

TransactionMonitor::~TransactionMonitor()
{
    // Must come before the deletion, since stop enters the critical section.
    stop();
    DeleteCriticalSection(&lock);
}

void TransactionMonitor::start(IKV_Project* project)
{
    // The old thread has ended when this returns, so the listener is not called by two threads of
    // this monitor at once.
    stop();
    Entered entered(lock);
    try {
        thread = new TransactionMonitorThread(project, listener);
        thread->start();
    } catch (...) {
        // The thread object stays without a running thread: no list is ever reported.
    }
}

void TransactionMonitor::stop()
{
    // The lock is held during the wait, so another thread calling start or stop blocks until the
    // monitor thread has ended.
    Entered entered(lock);
    try {
        if (!thread)
            return;
        thread->requestStop();
        thread->wait();  // throws for a thread that never started
        thread = ztk::auto_ptr<TransactionMonitorThread>();
    } catch (...) {
        // Letting go here as well leaves the monitor without a thread, ready for another start.
        thread = ztk::auto_ptr<TransactionMonitorThread>();
    }
}
