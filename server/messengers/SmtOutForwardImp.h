// "SmtOutForward": forwards SMT requests meant for a chip behind this one. Each request goes,
// wrapped in a forwarding request (0x41) that names the route and carries a whole SMT data
// message, to the component's connected SMT "In" feature on the same port.
#pragma once

#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

#include <atomic>

namespace CKavrel {

inline constexpr GUID CLSID_SmtOutForward = {0xBC7B23B6, 0xE543, 0x4607, {0x86, 0x20, 0x0D, 0x90, 0x16, 0x75, 0x1C, 0xA7}};

class ATL_NO_VTABLE SmtOutForwardImp : public ResourceFeature<IKV_SMT, IID_IKV_SMT> {
public:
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
