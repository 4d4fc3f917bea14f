// "I2CIn": an I2C link with its own slave address and bus frequency (the settings and the
// properties "I2CAddress" and "Frequency"), over the plug-in I2C connection of its
// "PhysicalConnector"'s bus. Held by one transaction at a time; reports every transfer.
#pragma once

#include "DumpDispatcherImp.h"
#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"
#include "resources/ResourceTemplates.h"

namespace CKavrel {

inline constexpr GUID CLSID_I2CIn = {0x536C856A, 0xCB8C, 0x4889, {0xB7, 0xF9, 0x05, 0xF2, 0xCC, 0x51, 0x25, 0xEA}};

class I2CInImp;
using I2CInSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_I2C, IID_IKV_I2C>, Dual<IKV_Resource, IID_IKV_Resource>,
                   Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    FeatureImp, DumpDispatcherImp, HolderResourceImp<I2CInImp, IKV_Resource>, IKV_I2C>;

class ATL_NO_VTABLE I2CInImp : public I2CInSkeleton {
public:
    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction* transaction, SAFEARRAY* writeData, long readCount,
                               SAFEARRAY** data) override;
    STDMETHODIMP SetAddress(IKV_Transaction* transaction, long address) override;
    STDMETHODIMP SetFrequency(IKV_Transaction* transaction, long frequency) override;
    STDMETHODIMP Address(long* address) override;
    STDMETHODIMP Frequency(long* frequency) override;

    // The connection object's resource; EI2C "I2CIn feature is not connected." without one.
    ATL::CComPtr<IKV_Resource> getInnerResource();

private:
    IKV_I2CPtr inner();
    IKV_I2CPtr requireInner();
    void saveSettings();

    LockedInner<IKV_I2CPtr> m_inner;
    unsigned char m_address = 0;
    unsigned long m_frequency = 0;
};

// "I2CAddress" as a text: hexadecimal after "0x" or "0X", else decimal, trailing characters
// ignored; EI2C "Invalid I2C address. Should by one byte long." above 255.
unsigned char i2cAddressOf(const wchar_t* text);

} // namespace CKavrel
