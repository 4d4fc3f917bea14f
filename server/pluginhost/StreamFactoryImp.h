// The stream factory of a tcp or serial protocol: plug-in streams, and the board's device id over one.
#pragma once

#include "FactoryImp.h"

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"

namespace CKavrel {

class ATL_NO_VTABLE StreamFactoryImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<StreamFactoryImp, FactoryImp, IKV_StreamFactory2, IKV_DeviceID, ActiveResourceImp<IKV_Resource>>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_StreamFactory, &IID_IKV_StreamFactory2, &IID_IKV_DeviceID, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable, &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(StreamFactoryImp)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        COM_INTERFACE_ENTRY(IKV_StreamFactory2)
        COM_INTERFACE_ENTRY(IKV_StreamFactory)
        COM_INTERFACE_ENTRY(IKV_DeviceID)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(StreamFactoryImp)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_StreamFactory2, IID_IKV_StreamFactory2, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DeviceID, IID_IKV_DeviceID, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_Stream** stream) override;
    STDMETHODIMP CreateFromCache(IKV_Stream** stream) override;
    // The caller joins the factory to the transaction first.
    STDMETHODIMP ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id) override;
};

} // namespace CKavrel
