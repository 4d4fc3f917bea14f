// The base of the commands that address one I2C device directly through the component's
// connected I2C feature: a feature and a command (not a generic command) with the device's
// "I2CAddress", the bus "Frequency" in Hz and an "AddressOffset" as persisted properties.
#pragma once

#include "CommandImp.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE HwI2CAccessImp : public FeatureImp, public CommandImp {
public:
    // Declares "I2CAddress" "0", "Frequency" "0x186a0" and "AddressOffset" "0x0".
    HwI2CAccessImp();
    ~HwI2CAccessImp() override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    // The I2C feature's resource; null when not connected.
    ATL::CComPtr<IKV_Resource> getInnerResource();

    using FeatureImp::component;

protected:
    IKV_I2CPtr i2cFeature() { return m_i2c.get(); }
    unsigned char i2cAddress() const { return m_i2cAddress; }
    unsigned long frequency() const { return m_frequency; }
    unsigned long addressOffset() const { return m_addressOffset; }

private:
    LockedInner<IKV_I2CPtr> m_i2c;
    unsigned char m_i2cAddress = 0;
    unsigned long m_frequency = 100000;
    unsigned long m_addressOffset = 0;
};

using HwI2CErrorInfo = ATL::ISupportErrorInfoImpl<&IID_IKV_Command, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                                  &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>;

} // namespace CKavrel
