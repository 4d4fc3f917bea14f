// "I2COut": an I2C link whose callers name the slave address and bus frequency on every call,
// over the plug-in I2C connection of its "PhysicalConnector"'s bus. It sets them on the
// connection object only when they differ from the last values set there.
#pragma once

#include "features/FeatureSkeleton.h"
#include "resources/ResourceTemplates.h"

namespace CKavrel {

inline constexpr GUID CLSID_I2COut = {0xA618990B, 0x849D, 0x4BD7, {0xA7, 0xA0, 0x77, 0x85, 0xF2, 0x34, 0x79, 0xCA}};

class ATL_NO_VTABLE I2COutImp : public ResourceFeature<IKV_I2COut, IID_IKV_I2COut, FeatureImp,
                                                      HolderResourceImp<I2COutImp, IKV_Resource>, IKV_I2COut> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long frequency, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, long frequency, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction* transaction, long address, long frequency, SAFEARRAY* writeData,
                               long readCount, SAFEARRAY** data) override;

    // The connection object's resource; EI2COut "I2CIn feature is not connected." without one.
    ATL::CComPtr<IKV_Resource> getInnerResource();

private:
    IKV_I2CPtr inner();
    // The connection object, with the address and frequency set where they changed.
    IKV_I2CPtr prepare(IKV_Transaction* transaction, long address, long frequency);
    void release();

    ztk::crit_sect m_innerLock;
    IKV_I2CPtr m_inner;
    unsigned char m_address = 0;
    unsigned long m_frequency = 0;
};

} // namespace CKavrel
