// "SmtInUsingMessenger": the SMT feature of a chip that the PC reaches directly. It runs the SMT
// protocol itself over the component's user messenger; every request is one whole transaction
// under the feature lock.
#pragma once

#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

#include <kcl/SmtClient.h>

namespace CKavrel {

inline constexpr GUID CLSID_SmtInUsingMessenger = {0xA927A68C, 0x30A9, 0x4519, {0xB6, 0xBE, 0x36, 0x42, 0x9C, 0x5E, 0xD1, 0xE0}};

class ATL_NO_VTABLE SmtInUsingMessengerImp : public ResourceFeature<IKV_SMT, IID_IKV_SMT> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP Send(IKV_Transaction* transaction, long port, SAFEARRAY* request, SAFEARRAY** response) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    LockedInner<IKV_MessengerPtr> m_inner;
    // Keeps its messenger after Disconnect, until the next Connect replaces it.
    kcl::SmtClient m_smt;
};

} // namespace CKavrel
