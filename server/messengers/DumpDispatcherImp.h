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
#include "DeliveryThread.h"
#include "ListenerThreads.h"
#include "ServerErrors.h"

#include <kcl/VariantArray.h>

#include <atlcom.h>

#include <memory>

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

    struct Record {
        double time = 0;
        long direction = 0;
        std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> data;
    };
    class DumpThread;

private:
    ListenerThreads<IKV_DumpListener, DumpThread> m_listeners;
};

class DumpDispatcherImp::DumpThread : public DeliveryThread<IKV_DumpListener, Record> {
public:
    using DeliveryThread::DeliveryThread;

protected:
    HRESULT deliver(IKV_DumpListener* listener, Record& record) override
    {
        return listener->OnDump(record.direction, record.time, record.data.get());
    }
};

} // namespace CKavrel
