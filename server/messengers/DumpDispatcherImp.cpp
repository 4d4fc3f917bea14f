#include "DumpDispatcherImp.h"

#include "ComOperation.h"

#include <kcl/PreciseTime.h>
#include <ztk/single_lock.h>

#include <stdexcept>

namespace CKavrel {
namespace {

// A copy of a SAFEARRAY of VARIANT. A null array or another element type is reported as
// "Unknown reason." (E_FAIL), as any failure the dispatcher has no text of its own for.
SAFEARRAY* copyOfDump(SAFEARRAY* data)
{
    VARTYPE type = VT_EMPTY;
    if (!data || FAILED(SafeArrayGetVartype(data, &type)) || type != VT_VARIANT)
        throw std::invalid_argument("not an array of VARIANT");
    SAFEARRAY* copy = nullptr;
    const HRESULT hr = SafeArrayCopy(data, &copy);
    if (FAILED(hr))
        _com_issue_error(hr);
    return copy;
}

// The delivery thread's apartment, left on every way out of the body.
struct MultithreadedApartment {
    MultithreadedApartment() : hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~MultithreadedApartment()
    {
        if (SUCCEEDED(hr))
            CoUninitialize();
    }
    HRESULT hr;
};

} // namespace

DumpDispatcherImp::DumpDispatcherImp() = default;

DumpDispatcherImp::~DumpDispatcherImp()
{
    std::map<IKV_DumpListener*, ztk::auto_ptr<DumpThread>> listeners;
    {
        ztk::single_lock lock(m_lock, true);
        listeners.swap(m_listeners);
    }
    for (auto& [listener, thread] : listeners)
        thread->stop();
}

STDMETHODIMP DumpDispatcherImp::AddDumpListener(IKV_DumpListener* listener)
{
    return comOperation(IID_IKV_DumpDispatcher, [&] {
        ztk::single_lock lock(m_lock, true);
        if (m_listeners.count(listener))
            throw EDispatcher(errors::dispatcherListenerRegistered);
        ztk::auto_ptr<DumpThread> thread(new DumpThread(listener));
        m_listeners.emplace(listener, thread);
        try {
            thread->start();
        } catch (...) {
            // A listener without a thread would never hear anything.
            m_listeners.erase(listener);
            throw kcl::Exception();
        }
    });
}

STDMETHODIMP DumpDispatcherImp::RemoveDumpListener(IKV_DumpListener* listener)
{
    return comOperation(IID_IKV_DumpDispatcher, [&] {
        ztk::auto_ptr<DumpThread> thread;
        {
            ztk::single_lock lock(m_lock, true);
            auto found = m_listeners.find(listener);
            if (found == m_listeners.end())
                throw EDispatcher(errors::dispatcherListenerUnknown);
            thread = found->second;
            m_listeners.erase(found);
        }
        thread->stop();
    });
}

STDMETHODIMP DumpDispatcherImp::Dump(long direction, SAFEARRAY* data)
{
    return comOperation(IID_IKV_DumpDispatcher, [&]() -> HRESULT {
        ztk::single_lock lock(m_lock, true);
        if (m_listeners.empty())
            return S_FALSE;
        for (auto& [listener, thread] : m_listeners) {
            // A listener whose delivery ended after a failure would only pile up records.
            if (thread->ended())
                continue;
            thread->enqueue(direction, kcl::getPreciseTime(), data);
        }
        return S_OK;
    });
}

DumpDispatcherImp::DumpThread::DumpThread(IKV_DumpListener* listener)
    : ztk::thread_obj(ztk::auto_ptr<ztk::logger>(), ztk::string("")),
      m_listener(listener),
      m_event(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
    if (!m_event)
        throw kcl::Exception();
}

DumpDispatcherImp::DumpThread::~DumpThread()
{
    stop();
    CloseHandle(m_event);
    for (Record& record : m_queue)
        destroy(record);
}

void DumpDispatcherImp::DumpThread::destroy(Record& record) noexcept
{
    if (record.data)
        SafeArrayDestroy(record.data);
    record.data = nullptr;
}

void DumpDispatcherImp::DumpThread::enqueue(long direction, double time, SAFEARRAY* data)
{
    ztk::single_lock lock(m_queueLock, true);
    Record record{time, direction, copyOfDump(data)};
    try {
        m_queue.push_back(record);
    } catch (...) {
        destroy(record);
        throw;
    }
    SetEvent(m_event);
}

void DumpDispatcherImp::DumpThread::stop() noexcept
{
    InterlockedExchange(&m_stop, 1);
    SetEvent(m_event);
    if (!get_handle() || GetCurrentThreadId() == m_workerId.load())
        return;
    try {
        wait();
    } catch (...) {
        // a thread that cannot be waited for has ended or never ran
    }
}

bool DumpDispatcherImp::DumpThread::takeHead(Record& record)
{
    ztk::single_lock lock(m_queueLock, true);
    bool taken = false;
    if (!m_queue.empty()) {
        Record& head = m_queue.front();
        SAFEARRAY* copy = nullptr;
        // A copy that fails for want of memory is tried again on the next pass.
        if (SUCCEEDED(SafeArrayCopy(head.data, &copy))) {
            record = Record{head.time, head.direction, copy};
            destroy(head);
            m_queue.pop_front();
            taken = true;
        }
    }
    if (m_queue.empty())
        ResetEvent(m_event);
    return taken;
}

unsigned int DumpDispatcherImp::DumpThread::run()
{
    m_workerId = GetCurrentThreadId();
    MultithreadedApartment apartment;
    while (InterlockedCompareExchange(&m_stop, 0, 0) == 0) {
        Record record{};
        if (takeHead(record)) {
            const HRESULT hr = m_listener->OnDump(record.direction, record.time, record.data);
            destroy(record);
            if (FAILED(hr)) {
                m_ended = true;
                return 1;
            }
        }
        WaitForSingleObject(m_event, INFINITE);
    }
    return 0;
}

} // namespace CKavrel
