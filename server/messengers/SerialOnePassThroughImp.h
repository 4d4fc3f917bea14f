// "SerialOnePassThrough": passes messages unchanged to the connected "Messenger" feature with
// "ProtocolDirection" "Out" that its physical connector's bus partner offers, taking the slave
// side of the connector; its sizes are serial-one's 253 bytes.
#pragma once

#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

namespace CKavrel {

inline constexpr GUID CLSID_SerialOnePassThrough = {0xCF7BED94, 0x93C9, 0x4BCA, {0xA7, 0xD1, 0xFD, 0x49, 0xD1, 0x32, 0x16, 0x40}};

class ATL_NO_VTABLE SerialOnePassThroughImp : public ResourceFeature<IKV_Messenger, IID_IKV_Messenger> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    // The inner messenger; ESerialOnePassThroughImp "I2CIn feature is not connected." without one.
    IKV_MessengerPtr requireInner();
    long maxSize();

    LockedInner<IKV_MessengerPtr> m_inner;
};

} // namespace CKavrel
