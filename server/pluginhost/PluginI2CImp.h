// The I2C master over an i2c plug-in connection; its slave address and bus frequency are the
// connection properties "I2CAddress" and "Frequency".
#pragma once

#include "PluginObject.h"

namespace CKavrel {

class ATL_NO_VTABLE PluginI2CImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PluginI2CImp, PluginObject, ActiveResourceImp<IKV_Resource>, IKV_I2C>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_I2C, &IID_IKV_Resource, &IID_IKV_Properties>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PluginI2CImp)
        COM_INTERFACE_ENTRY(IKV_I2C)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_I2C)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PluginI2CImp)
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    void FinalRelease() { finalRelease(); }

    STDMETHODIMP Read(IKV_Transaction* transaction, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction* transaction, SAFEARRAY* writeData, long readCount,
                               SAFEARRAY** data) override;
    STDMETHODIMP SetAddress(IKV_Transaction* transaction, long address) override;
    STDMETHODIMP SetFrequency(IKV_Transaction* transaction, long frequency) override;
    STDMETHODIMP Address(long* address) override;
    STDMETHODIMP Frequency(long* frequency) override;
};

// A connection property that holds a number ("0x" hexadecimal or decimal, optional sign);
// EDDC "Object not connected" before the object is connected.
long numericConnectionProperty(PluginOutImp& object, bool connected, const wchar_t* name);

} // namespace CKavrel
