// The I2C factory of an i2c protocol: plug-in I2C masters.
#pragma once

#include "FactoryImp.h"

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"

namespace CKavrel {

class ATL_NO_VTABLE I2CFactoryImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<I2CFactoryImp, FactoryImp, IKV_I2CFactory2>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_I2CFactory, &IID_IKV_I2CFactory2, &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable, &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(I2CFactoryImp)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        COM_INTERFACE_ENTRY(IKV_I2CFactory2)
        COM_INTERFACE_ENTRY(IKV_I2CFactory)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(I2CFactoryImp)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_I2CFactory2, IID_IKV_I2CFactory2, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_I2C** i2c) override;
    STDMETHODIMP CreateFromCache(IKV_I2C** i2c) override;
};

} // namespace CKavrel
