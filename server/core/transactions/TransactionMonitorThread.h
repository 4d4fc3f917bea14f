// A project's transaction monitor: takes each changed transaction from the change queue and tells
// the registered callbacks of it, outside every lock. It neither expires nor ends transactions.
// (The project knows it as ProjectImp::TransactionMonitorThread.)
#pragma once

#include "thread/Thread.h"

namespace CKavrel {

class TransactionCallbacks;
class TransactionChangeQueue;

class TransactionMonitorThread : public Thread {
public:
    // Both outlive the thread.
    TransactionMonitorThread(TransactionChangeQueue& changes, TransactionCallbacks& callbacks);

    // Sets the stop flag and waits for the thread: within about 100 ms when the queue is empty,
    // or once the callbacks of the current transaction have returned.
    void stop();

    // How long an empty queue is waited on before the stop flag is read again.
    static constexpr DWORD kIdleWaitMs = 100;

protected:
    unsigned run() override;

private:
    bool stopRequested();
    // Until the stop flag is set: tells the callbacks of each changed transaction in turn.
    void announceChanges();

    TransactionChangeQueue& m_changes;
    TransactionCallbacks& m_callbacks;
    volatile LONG m_stop = 0;
};

} // namespace CKavrel
