// "PollerMessenger": passes every client message through to its inner messenger (the feature
// named by "Dependency") and, while the clients leave the link idle for a quarter of a second,
// asks the inner messenger for a message on a thread of its own every "PollingTime" ms; what
// arrives goes to the link's dump listeners as received bytes.
#pragma once

#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/ChainableMessengerImp.h"

#include <atomic>
#include <memory>

namespace CKavrel {

inline constexpr GUID CLSID_PollerMessenger = {
    0x70453511, 0xC7BE, 0x412C, {0xA6, 0x0A, 0xA9, 0x18, 0x05, 0x9A, 0x66, 0xFC}};

using EPollerStream = ServerError<struct EPollerStreamTag>;
using EPollerThread = ServerError<struct EPollerThreadTag>;

namespace errors {
inline constexpr EPollerStream::Text pollerInnerNotConnected{code(0x800455F5), L"Inner feature is not connected"};
inline constexpr EPollerStream::Text pollerNoEvent{code(0x80045611), L"Cannot create a Win32 event"};
inline constexpr EPollerStream::Text pollerPropertyNotFound{code(0x80045623), L"Property not found"}; // detail
inline constexpr EPollerThread::Text pollerCannotCreateThread{code(0x800456C0), L"Cannot create the thread"};
inline constexpr EPollerThread::Text pollerCannotStartThread{code(0x800456C1), L"Cannot start the thread"};
} // namespace errors

class PollerThread;

class ATL_NO_VTABLE PollerMessengerImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PollerMessengerImp, IKV_Messenger, IKV_Poller,
                            ChainableMessengerImp<PassThroughResourceImp<PollerMessengerImp, IKV_Resource>>,
                            FeatureImp, DumpDispatcherImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Messenger, &IID_IKV_Poller, &IID_IKV_Resource,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable, &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PollerMessengerImp)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_Poller)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PollerMessengerImp)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Poller, IID_IKV_Poller, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    PollerMessengerImp();
    ~PollerMessengerImp() override;

    HRESULT FinalConstruct();
    // The thread holds no reference on the link: it ends before the link goes.
    void FinalRelease();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    // A running thread keeps the polling time it read when it started.
    STDMETHODIMP get_PollingTime(long* ms) override;
    STDMETHODIMP put_PollingTime(long ms) override;
    STDMETHODIMP get_EnablePolling(VARIANT_BOOL* enabled) override;
    // VARIANT_TRUE starts polling, 0 stops it and returns once the thread has ended.
    STDMETHODIMP put_EnablePolling(VARIANT_BOOL enabled) override;

private:
    friend class PollerThread;

    void startPolling();
    void stopPolling() noexcept;
    void saveSettings();
    long innerSize(HRESULT (STDMETHODCALLTYPE IKV_Messenger::*query)(long*));

    // The poller thread's side.
    unsigned int pollUntilStopped();
    void pollOnce();
    bool idleLongEnough() const;

    std::unique_ptr<PollerThread> m_thread;
    std::atomic<long> m_pollingTime{250};
    HANDLE m_wakeEvent = nullptr;
    std::atomic<bool> m_run{true};
    // Seconds on the precise clock at the end of the last successful client transfer.
    std::atomic<double> m_lastTransfer{0.0};
    bool m_enabled = true;
};

} // namespace CKavrel
