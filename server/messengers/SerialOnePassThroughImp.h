// "SerialOnePassThrough": passes messages unchanged to the connected "Messenger" feature with
// "ProtocolDirection" "Out" that its physical connector's bus partner offers, taking the slave
// side of the connector; its sizes are serial-one's 253 bytes.
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

namespace CKavrel {

inline constexpr GUID CLSID_SerialOnePassThrough = {0xCF7BED94, 0x93C9, 0x4BCA, {0xA7, 0xD1, 0xFD, 0x49, 0xD1, 0x32, 0x16, 0x40}};

class ATL_NO_VTABLE SerialOnePassThroughImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<SerialOnePassThroughImp, FeatureImp, IKV_Messenger, IKV_Resource>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Messenger, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(SerialOnePassThroughImp)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(SerialOnePassThroughImp)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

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
