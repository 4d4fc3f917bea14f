// "DDCOutForward": the DDC link that reaches a display's DDC bus through the chip itself. Each
// message goes out as a DDC/CI host frame in an SMT request on port 8 (0x32) over the
// component's user messenger; a receive is an SMT request (0x35) too. Every transfer first
// joins the user messenger to the caller's transaction; the link holds no transaction itself.
#pragma once

#include "CommonDDC2BIImp.h"
#include "DumpDispatcherImp.h"
#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

#include <kcl/SmtClient.h>

namespace CKavrel {

inline constexpr GUID CLSID_DDCOutForward = {0xBBCB0760, 0x0954, 0x48FB, {0x83, 0x60, 0xDE, 0xAC, 0x06, 0xA8, 0xCF, 0xDB}};

using DDCOutForwardSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Resource, IID_IKV_Resource>, Dual<IKV_Messenger, IID_IKV_Messenger>,
                   Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    IKV_Resource, IKV_Messenger, FeatureImp, DumpDispatcherImp>;

class ATL_NO_VTABLE DDCOutForwardImp : public DDCOutForwardSkeleton, public CommonDDC2BIImp {
public:
    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    // The largest message the link reports, and the largest a send takes.
    static constexpr long kReportedMaxSize = 115;
    static constexpr unsigned long kMaxMessageSize = 127;

private:
    // Joins the user messenger to the transaction ("The feature is not connected" without one).
    void joinInner(IKV_Transaction* transaction);
    void saveSettings();

    LockedInner<IKV_MessengerPtr> m_inner;
    unsigned long m_address = 0x6E;
    kcl::SmtClient m_smt;
};

} // namespace CKavrel
