// The delivery thread of one print listener.
#include "PrintFilterMessengerImp.h"

#include <kcl/ScopedCoInitialize.h>
#include <ztk/single_lock.h>

namespace CKavrel {

PrintFilterMessengerImp::PrintThread::PrintThread(IKV_PrintListener* listener)
    : ztk::thread_obj(ztk::auto_ptr<ztk::logger>(), ztk::string("")),
      m_listener(listener),
      m_event(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
    if (!m_event)
        throw kcl::Exception();
}

PrintFilterMessengerImp::PrintThread::~PrintThread()
{
    stop();
    CloseHandle(m_event);
}

void PrintFilterMessengerImp::PrintThread::enqueue(const _bstr_t& line)
{
    // The queue and the event change under one lock, here and in takeHead. Otherwise a line pushed
    // between takeHead's empty test and its reset would lose its signal and lie there until the
    // next line.
    ztk::single_lock lock(m_queueLock, true);
    m_queue.push_back(line);
    SetEvent(m_event);
}

void PrintFilterMessengerImp::PrintThread::stop() noexcept
{
    InterlockedExchange(&m_stop, 1);
    SetEvent(m_event);
    // On the worker thread itself, for instance from within OnPrint, waiting for its own end would
    // never return.
    if (!get_handle() || GetCurrentThreadId() == m_workerId.load())
        return;
    try {
        wait();
    } catch (...) {
        // a thread that cannot be waited for has ended or never ran
    }
}

bool PrintFilterMessengerImp::PrintThread::takeHead(_bstr_t& line)
{
    ztk::single_lock lock(m_queueLock, true);
    bool taken = false;
    if (!m_queue.empty()) {
        line = m_queue.front();
        m_queue.pop_front();
        taken = true;
    }
    if (m_queue.empty())
        ResetEvent(m_event);
    return taken;
}

unsigned int PrintFilterMessengerImp::PrintThread::run()
{
    m_workerId = GetCurrentThreadId();
    kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
    while (InterlockedCompareExchange(&m_stop, 0, 0) == 0) {
        _bstr_t line;
        // An empty line is taken off the queue but not delivered. The first OnPrint that fails
        // ends the thread for good, and lines still queued are dropped.
        if (takeHead(line) && line.length() > 0 && FAILED(m_listener->OnPrint(line))) {
            m_ended = true;
            return 1;
        }
        // While lines remain the event is still set and this returns at once.
        WaitForSingleObject(m_event, INFINITE);
    }
    return 0;
}

} // namespace CKavrel
