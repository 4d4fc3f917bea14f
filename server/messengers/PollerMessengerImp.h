// "PollerMessenger": passes every client message through to its inner messenger (the feature
// named by "Dependency") and, while the clients leave the link idle for a quarter of a second,
// asks the inner messenger for a message on a thread of its own every "PollingTime" ms; what
// arrives goes to the link's dump listeners as received bytes.
#pragma once

#include "DumpDispatcherImp.h"
#include "features/FeatureSkeleton.h"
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

class PollerMessengerImp;
using PollerMessengerSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Messenger, IID_IKV_Messenger>, Dual<IKV_Poller, IID_IKV_Poller>,
                   Dual<IKV_Resource, IID_IKV_Resource>, Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    IKV_Messenger, IKV_Poller, ChainableMessengerImp<PassThroughResourceImp<PollerMessengerImp, IKV_Resource>>,
    FeatureImp, DumpDispatcherImp>;

class ATL_NO_VTABLE PollerMessengerImp : public PollerMessengerSkeleton {
public:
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
