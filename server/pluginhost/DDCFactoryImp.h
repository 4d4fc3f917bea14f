// The DDC factory of a ddc protocol: plug-in DDC/CI channels, and the board's device id over one.
#pragma once

#include "FactorySkeleton.h"

#include "CKavrelExe7.h"

namespace CKavrel {

class ATL_NO_VTABLE DDCFactoryImp
    : public FactorySkeleton<IKV_DDCFactory2, IID_IKV_DDCFactory2, IKV_DDCFactory, IID_IKV_DDCFactory,
                             DualInterfaces<Dual<IKV_DeviceID, IID_IKV_DeviceID>, Dual<IKV_Resource, IID_IKV_Resource>>,
                             IKV_DeviceID, ActiveResourceImp<IKV_Resource>> {
public:
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_DDC** ddc) override;
    STDMETHODIMP CreateFromCache(IKV_DDC** ddc) override;
    STDMETHODIMP ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id) override;
};

} // namespace CKavrel
