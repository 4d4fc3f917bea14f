// "SmtInPassThrough": the SMT feature of a chip reached through another one. It finds, across
// its "PhysicalConnector", the connected forwarding feature ("SmtOutForward") of the component
// in front of it and passes every request to it unchanged.
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

namespace CKavrel {

inline constexpr GUID CLSID_SmtInPassThrough = {0x3D00BE03, 0x6790, 0x4C8C, {0x8D, 0x31, 0xE5, 0x30, 0x64, 0xB2, 0xCD, 0xFA}};

class ATL_NO_VTABLE SmtInPassThroughImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<SmtInPassThroughImp, FeatureImp, IKV_SMT, IKV_Resource>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_SMT, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(SmtInPassThroughImp)
        COM_INTERFACE_ENTRY(IKV_SMT)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(SmtInPassThroughImp)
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
    LockedInner<IKV_SMTPtr> m_inner;
};

} // namespace CKavrel
