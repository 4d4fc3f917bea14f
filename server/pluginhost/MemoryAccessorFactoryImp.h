// The memory factory of a memory protocol: plug-in memory accessors, batch ones where the plug-in offers batches.
#pragma once

#include "FactoryImp.h"

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"

namespace CKavrel {

class ATL_NO_VTABLE MemoryAccessorFactoryImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<MemoryAccessorFactoryImp, FactoryImp, IKV_MemoryAccessorFactory2>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MemoryAccessorFactory, &IID_IKV_MemoryAccessorFactory2, &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable, &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(MemoryAccessorFactoryImp)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessorFactory2)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessorFactory)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(MemoryAccessorFactoryImp)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessorFactory2, IID_IKV_MemoryAccessorFactory2, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_MemoryAccessor** accessor) override;
    STDMETHODIMP CreateFromCache(IKV_MemoryAccessor** accessor) override;
};

} // namespace CKavrel
