// The I2C factory of an i2c protocol: plug-in I2C masters.
#pragma once

#include "FactorySkeleton.h"

#include "CKavrelExe7.h"

namespace CKavrel {

class ATL_NO_VTABLE I2CFactoryImp
    : public FactorySkeleton<IKV_I2CFactory2, IID_IKV_I2CFactory2, IKV_I2CFactory, IID_IKV_I2CFactory> {
public:
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_I2C** i2c) override;
    STDMETHODIMP CreateFromCache(IKV_I2C** i2c) override;
};

} // namespace CKavrel
