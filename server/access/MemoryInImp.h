// "MemoryIn": the component's memory over the plug-in memory connection of its
// "PhysicalConnector"'s bus ("MemOut"), every transfer reported to the dump dispatcher.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MemoryInFeature.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

namespace CKavrel {

class MemoryInImp;
using MemoryInDispatch = CMultiDispatch<MemoryInImp, FeatureImp, DumpDispatcherImp, IKV_MemoryAccessor, IKV_Resource>;

class ATL_NO_VTABLE MemoryInImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public MemoryInFeature<MemoryInImp, MemoryInDispatch, IKV_MemoryAccessorPtr, CLSID_MemoryIn>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MemoryAccessor, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable,
                                        &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(MemoryInImp)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(MemoryInImp)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    // E_POINTER while not connected.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;
};

} // namespace CKavrel
