// "SmtInPassThrough": the SMT feature of a chip reached through another one. It finds, across
// its "PhysicalConnector", the connected forwarding feature ("SmtOutForward") of the component
// in front of it and passes every request to it unchanged.
#pragma once

#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

namespace CKavrel {

inline constexpr GUID CLSID_SmtInPassThrough = {0x3D00BE03, 0x6790, 0x4C8C, {0x8D, 0x31, 0xE5, 0x30, 0x64, 0xB2, 0xCD, 0xFA}};

class ATL_NO_VTABLE SmtInPassThroughImp : public ResourceFeature<IKV_SMT, IID_IKV_SMT> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP Send(IKV_Transaction* transaction, long port, SAFEARRAY* request, SAFEARRAY** response) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    LockedInner<IKV_SMTPtr> m_inner;
};

} // namespace CKavrel
