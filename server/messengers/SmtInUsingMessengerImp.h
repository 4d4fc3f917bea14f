// "SmtInUsingMessenger": the SMT feature of a chip that the PC reaches directly. It runs the SMT
// protocol itself over the component's user messenger; every request is one whole transaction
// under the feature lock.
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

#include <kcl/SmtClient.h>

namespace CKavrel {

inline constexpr GUID CLSID_SmtInUsingMessenger = {0xA927A68C, 0x30A9, 0x4519, {0xB6, 0xBE, 0x36, 0x42, 0x9C, 0x5E, 0xD1, 0xE0}};

class ATL_NO_VTABLE SmtInUsingMessengerImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<SmtInUsingMessengerImp, FeatureImp, IKV_SMT, IKV_Resource>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_SMT, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(SmtInUsingMessengerImp)
        COM_INTERFACE_ENTRY(IKV_SMT)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(SmtInUsingMessengerImp)
        MULTI_DISPATCH_ENTRY(IKV_SMT, IID_IKV_SMT, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Send(IKV_Transaction* transaction, long port, SAFEARRAY* request, SAFEARRAY** response) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    LockedInner<IKV_MessengerPtr> m_inner;
    // Keeps its messenger after Disconnect, until the next Connect replaces it.
    kcl::SmtClient m_smt;
};

} // namespace CKavrel
