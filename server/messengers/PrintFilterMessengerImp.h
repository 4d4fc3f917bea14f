// "PrintFilterMessenger": passes sends through to its inner messenger (the feature named by
// "Dependency") and, while receiving, takes every print message (first byte 0x0D) out of the
// replies, formats it into a line and hands the line to every print listener, each on its own
// delivery thread; the first message that is no print is the reply. Prints that a framing link
// under it read off before a request reach the listeners after that request's send; a receive
// that fails after prints tells that link, which then holds the reply for late.
#pragma once

#include "DeliveryThread.h"
#include "DumpDispatcherImp.h"
#include "ListenerThreads.h"
#include "features/FeatureSkeleton.h"
#include "resources/ChainableMessengerImp.h"

namespace CKavrel {

inline constexpr GUID CLSID_PrintFilterMessenger = {
    0x372024F7, 0xA938, 0x4DAD, {0xB9, 0xBA, 0x57, 0xEB, 0x20, 0x63, 0x84, 0x15}};

using EPrintFilter = ServerError<struct EPrintFilterTag>;

namespace errors {
inline constexpr EPrintFilter::Text printFilterTimeOut{code(0x800455F0), L"Current operation has failed due to time out."};
inline constexpr EPrintFilter::Text printFilterTooSlow{code(0x800455FB), L"CKavrel is too slow to handle incoming prints"};
inline constexpr EPrintFilter::Text printFilterListenerRegistered{code(0x80045650), L"Another listener with the same name exists"};
inline constexpr EPrintFilter::Text printFilterListenerUnknown{code(0x80045651), L"No listener with given name exists"};
inline constexpr EPrintFilter::Text printFilterInnerNotConnected{code(0x800455F5), L"Inner feature is not connected"};
} // namespace errors

class PrintFilterMessengerImp;
using PrintFilterMessengerSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Messenger, IID_IKV_Messenger>, Dual<IKV_PrintFilter, IID_IKV_PrintFilter>,
                   Dual<IKV_Resource, IID_IKV_Resource>, Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    IKV_Messenger, IKV_PrintFilter,
    ChainableMessengerImp<PassThroughResourceImp<PrintFilterMessengerImp, IKV_Resource>>, FeatureImp,
    DumpDispatcherImp>;

class ATL_NO_VTABLE PrintFilterMessengerImp : public PrintFilterMessengerSkeleton {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP AddListener(IKV_PrintListener* listener) override;
    // Returns once the listener's current OnPrint (if any) has returned.
    STDMETHODIMP RemoveListener(IKV_PrintListener* listener) override;
    // Queues the text as it is to every listener.
    STDMETHODIMP Print(BSTR text) override;

    class PrintThread;

private:
    void broadcast(const _bstr_t& line);
    // The print messages the inner link read off before the request went out (IEarlyPrints).
    void broadcastEarlyPrints(IKV_Messenger* inner) noexcept;
    // Tells the inner link that a receive ended without its reply (IEarlyPrints).
    static void giveUpReply(IKV_Messenger* inner) noexcept;

    ListenerThreads<IKV_PrintListener, PrintThread> m_listeners;
};

// Hands one listener its lines in order, one OnPrint per non-empty line.
class PrintFilterMessengerImp::PrintThread : public DeliveryThread<IKV_PrintListener, _bstr_t> {
public:
    using DeliveryThread::DeliveryThread;

protected:
    HRESULT deliver(IKV_PrintListener* listener, _bstr_t& line) override
    {
        return line.length() > 0 ? listener->OnPrint(line) : S_OK;
    }
};

} // namespace CKavrel
