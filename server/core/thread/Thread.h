// The server's own long-lived worker threads: a subclass supplies the body; the thread is
// joined when the object is destroyed. Asking the body to end is the subclass's business.
//
//   class Worker : public CKavrel::Thread {
//       unsigned run() override { ...; return 0; }
//   };
//   ztk::auto_ptr<Worker> worker(new Worker);
//   worker->start();
#pragma once

#include <ztk/ref_obj.h>

#include <windows.h>

namespace CKavrel {

class Thread : public ztk::ref_obj {
public:
    Thread() = default;
    // Waits for the running thread (unless called on it) and closes its handle.
    ~Thread() override;

    // Creates and starts the thread; a second call does nothing. Throws EThread.
    void start();
    // Waits without a time limit for the thread to end; EThread when not started.
    void wait();
    // The id of the running thread, 0 before it began.
    DWORD threadId() const { return m_threadId; }

protected:
    // The body; its result is the thread's exit code.
    virtual unsigned run() = 0;

private:
    static unsigned __stdcall entry(void* self);

    HANDLE m_handle = nullptr;
    volatile DWORD m_threadId = 0;
};

} // namespace CKavrel
