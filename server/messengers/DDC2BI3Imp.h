// "DDC2BI3": the messenger that wraps each payload in the 4-byte DDC2Bi header (0xC2, 0, 0,
// length + 2) and strips it from each reply, polling its inner messenger (the feature named
// by "Dependency") every polling time until a reply arrives or the time-out runs out (a
// time-out of 0 asks once). After a receive that failed while its reply was due, the next
// request first reads off what the chip still holds, so that it cannot take that for its reply;
// print messages among it wait for the print filter over the link, which tells the link of a
// reply it gave up on (IEarlyPrints).
#pragma once

#include "DumpDispatcherImp.h"
#include "EarlyInput.h"
#include "features/FeatureSkeleton.h"
#include "resources/ChainableMessengerImp.h"

#include <atomic>

namespace CKavrel {

inline constexpr GUID CLSID_DDC2BI3 = {0xCA440305, 0xB3CB, 0x48A0, {0x8B, 0xAC, 0x0B, 0xAB, 0x72, 0xE6, 0x8A, 0x9C}};

class DDC2BI3Imp;
using DDC2BI3Skeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Messenger, IID_IKV_Messenger>, Dual<IKV_Resource, IID_IKV_Resource>,
                   Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    FeatureImp, DumpDispatcherImp, IKV_Messenger,
    ChainableMessengerImp<PassThroughResourceImp<DDC2BI3Imp, IKV_Resource>>>;

class ATL_NO_VTABLE DDC2BI3Imp : public DDC2BI3Skeleton, public IEarlyPrints {
public:
    BEGIN_COM_MAP(DDC2BI3Imp)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY_IID(IID_IEarlyPrints, IEarlyPrints)
        COM_INTERFACE_ENTRY_CHAIN(DDC2BI3Skeleton)
    END_COM_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    std::vector<std::vector<unsigned char>> takeEarlyPrints() override;
    void replyGivenUp() override;

private:
    // Under the feature lock: the due reply did not come up, so the next request reads off first.
    void replyLost();
    void savePollingTime();
    long innerSize(HRESULT (STDMETHODCALLTYPE IKV_Messenger::*query)(long*));
    // Asks the inner link until it has nothing more (a few times at most), dropping what comes.
    void readOff(IKV_Messenger* inner, IKV_Transaction* transaction);
    SAFEARRAY* receive(IKV_Messenger* inner, IKV_Transaction* transaction, long timeout);

    // Under the feature lock: a request's reply is due; a receive failed while one was.
    bool m_replyDue = false;
    bool m_outOfStep = false;
    std::vector<std::vector<unsigned char>> m_prints;

    // Load and save change it without the feature lock while a receive polls.
    std::atomic<unsigned long> m_pollingTime{40};
};

} // namespace CKavrel
