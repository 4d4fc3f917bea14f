/*
 * Makes plug-in i2c objects, from a given source or from the cache; both calls pass the same
 * failure text and differ in the interface they name to comOperation.
 */
#include "I2CFactoryImp.h"

#include "PluginI2CImp.h"

namespace CKavrel {

STDMETHODIMP I2CFactoryImp::Create(IKV_QueryProperty* source, IKV_I2C** i2c)
{
    return comOperation(IID_IKV_I2CFactory, [&] {
        createObject<PluginI2CImp>(source, i2c, L"Could not create an i2c object.");
    });
}

STDMETHODIMP I2CFactoryImp::CreateFromCache(IKV_I2C** i2c)
{
    return comOperation(IID_IKV_I2CFactory2, [&] {
        createFromCache<PluginI2CImp>(i2c, L"Could not create an i2c object.");
    });
}

} // namespace CKavrel
