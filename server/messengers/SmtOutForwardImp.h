// "SmtOutForward": forwards SMT requests meant for a chip behind this one. Each request goes,
// wrapped in a forwarding request (0x41) that names the route and carries a whole SMT data
// message, to the component's connected SMT "In" feature on the same port.
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

#include <atomic>

namespace CKavrel {

inline constexpr GUID CLSID_SmtOutForward = {0xBC7B23B6, 0xE543, 0x4607, {0x86, 0x20, 0x0D, 0x90, 0x16, 0x75, 0x1C, 0xA7}};

class ATL_NO_VTABLE SmtOutForwardImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<SmtOutForwardImp, FeatureImp, IKV_SMT, IKV_Resource>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_SMT, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(SmtOutForwardImp)
        COM_INTERFACE_ENTRY(IKV_SMT)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(SmtOutForwardImp)
        MULTI_DISPATCH_ENTRY(IKV_SMT, IID_IKV_SMT, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP Send(IKV_Transaction* transaction, long port, SAFEARRAY* request, SAFEARRAY** response) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    // The opcode of a forwarding request and the elements ahead of the request's own.
    static constexpr long kForwardOpcode = 0x41;
    static constexpr long kForwardHeaderSize = 8;

private:
    void saveRoute();

    LockedInner<IKV_SMTPtr> m_inner;
    // Load, save and Send use it without the feature lock.
    std::atomic<unsigned long> m_route{0};
};

} // namespace CKavrel
