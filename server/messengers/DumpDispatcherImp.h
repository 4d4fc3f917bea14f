// The base through which server objects report every block of bytes they moved to the dump
// listeners of client processes. Each listener has its own delivery thread and queue, so a
// transfer never waits for a listener and a slow listener never delays another.
//
//   class ATL_NO_VTABLE CThing : ..., public CMultiDispatch<CThing, ..., DumpDispatcherImp> {
//       BEGIN_COM_MAP(CThing) ... COM_INTERFACE_ENTRY(IKV_DumpDispatcher) END_COM_MAP()
//   };
//   dump(2, sent);   // after a transfer
#pragma once

#include "CKavrel7.h"
#include "ServerErrors.h"

#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/thread_obj.h>

#include <atlcom.h>

#include <atomic>
#include <deque>
#include <map>

namespace CKavrel {

using EDispatcher = ServerError<struct EDispatcherTag>;

namespace errors {
inline constexpr EDispatcher::Text dispatcherListenerRegistered{code(0x80045652), L"Listener has been already registered"};
inline constexpr EDispatcher::Text dispatcherListenerUnknown{code(0x80045653), L"Listener unknown"};
} // namespace errors

// Direction of a dump record.
inline constexpr long kDumpReceived = 1;
inline constexpr long kDumpSent = 2;

class ATL_NO_VTABLE DumpDispatcherImp : public IKV_DumpDispatcher {
public:
    DumpDispatcherImp();
    // Stops every delivery thread; records not yet delivered are dropped.
    virtual ~DumpDispatcherImp();
    DumpDispatcherImp(const DumpDispatcherImp&) = delete;
    DumpDispatcherImp& operator=(const DumpDispatcherImp&) = delete;

    STDMETHODIMP AddDumpListener(IKV_DumpListener* listener) override;
    // Returns once the listener's current OnDump (if any) has returned.
    STDMETHODIMP RemoveDumpListener(IKV_DumpListener* listener) override;
    // S_FALSE when nobody listens. The caller keeps the array.
    STDMETHODIMP Dump(long direction, SAFEARRAY* data) override;

    class DumpThread;

private:
    ztk::crit_sect m_lock;
    std::map<IKV_DumpListener*, ztk::auto_ptr<DumpThread>> m_listeners;
};

class DumpDispatcherImp::DumpThread : public ztk::thread_obj {
public:
    explicit DumpThread(IKV_DumpListener* listener);
    ~DumpThread() override;

    void enqueue(long direction, double time, SAFEARRAY* data);
    // Stops the thread and, unless called on it, waits until it has ended.
    void stop() noexcept;
    // The listener failed: nothing more is delivered to it.
    bool ended() const { return m_ended.load(); }

protected:
    unsigned int run() override;

private:
    struct Record {
        double time;
        long direction;
        SAFEARRAY* data;
    };

    bool takeHead(Record& record);
    static void destroy(Record& record) noexcept;

    ATL::CComPtr<IKV_DumpListener> m_listener;
    ztk::crit_sect m_queueLock;
    std::deque<Record> m_queue;
    HANDLE m_event;
    volatile LONG m_stop = 0;
    std::atomic<unsigned long> m_workerId{0};
    std::atomic<bool> m_ended{false};
};

} // namespace CKavrel
