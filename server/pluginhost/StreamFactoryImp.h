// The stream factory of a tcp or serial protocol: plug-in streams, and the board's device id over one.
#pragma once

#include "FactorySkeleton.h"

#include "CKavrelExe7.h"

namespace CKavrel {

class ATL_NO_VTABLE StreamFactoryImp
    : public FactorySkeleton<IKV_StreamFactory2, IID_IKV_StreamFactory2, IKV_StreamFactory, IID_IKV_StreamFactory,
                             DualInterfaces<Dual<IKV_DeviceID, IID_IKV_DeviceID>, Dual<IKV_Resource, IID_IKV_Resource>>,
                             IKV_DeviceID, ActiveResourceImp<IKV_Resource>> {
public:
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_Stream** stream) override;
    STDMETHODIMP CreateFromCache(IKV_Stream** stream) override;
    // The caller joins the factory to the transaction first.
    STDMETHODIMP ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id) override;
};

} // namespace CKavrel
