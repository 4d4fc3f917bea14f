// "DDCOutForward": the DDC link that reaches a display's DDC bus through the chip itself. Each
// message goes out as a DDC/CI host frame in an SMT request on port 8 (0x32) over the
// component's user messenger; a receive is an SMT request (0x35) too. Every transfer first
// joins the user messenger to the caller's transaction; the link holds no transaction itself.
#pragma once

#include "CommonDDC2BIImp.h"
#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

#include <kcl/SmtClient.h>

namespace CKavrel {

inline constexpr GUID CLSID_DDCOutForward = {0xBBCB0760, 0x0954, 0x48FB, {0x83, 0x60, 0xDE, 0xAC, 0x06, 0xA8, 0xCF, 0xDB}};

class ATL_NO_VTABLE DDCOutForwardImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<DDCOutForwardImp, IKV_Resource, IKV_Messenger, FeatureImp, DumpDispatcherImp>,
      public CommonDDC2BIImp,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Messenger, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable,
                                        &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(DDCOutForwardImp)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(DDCOutForwardImp)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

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
