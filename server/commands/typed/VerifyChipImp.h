// "VerifyChip": whether the chip on the board is the one a project expects. It reads the
// chip's identification text through the component's device id feature and compares it with
// the expected chip object's "Name"; LastMessage explains the last mismatch.
#pragma once

#include "TypedCommandFeature.h"

namespace CKavrel {

using EVerifyChiP = ServerError<struct EVerifyChiPTag>;

class ATL_NO_VTABLE VerifyChipImp : public TypedCommandFeature<VerifyChipImp, IKV_VerifyChip, IID_IKV_VerifyChip> {
public:
    // Keeps the component's connected "DeviceId" feature.
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    // To the device id feature's resource; E_POINTER before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Verify(IKV_Transaction* transaction, IKV_DatabaseObject* expected, VARIANT_BOOL* match) override;
    STDMETHODIMP get_LastMessage(BSTR* message) override;

private:
    LockedInner<IKV_DeviceIDPtr> m_deviceId;
    _bstr_t m_lastMessage{L""};
};

} // namespace CKavrel
