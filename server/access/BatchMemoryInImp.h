// "BatchMemoryIn": the memory-in feature with the plug-in's batch transfers (several address
// ranges in one plug-in call); the batches are not reported to the dump dispatcher.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MemoryInFeature.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

namespace CKavrel {

class BatchMemoryInImp;
using BatchMemoryInDispatch = CMultiDispatch<BatchMemoryInImp, DumpDispatcherImp, FeatureImp, IKV_BatchMemoryAccessor, IKV_Resource>;

// Maps of its own, not the feature skeleton's: QueryInterface and the error information answer
// IKV_MemoryAccessor too, which the IDispatch serves through the batch interface.
class ATL_NO_VTABLE BatchMemoryInImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public MemoryInFeature<BatchMemoryInImp, BatchMemoryInDispatch, IKV_BatchMemoryAccessorPtr, CLSID_BatchMemoryIn>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_BatchMemoryAccessor, &IID_IKV_MemoryAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_DumpDispatcher, &IID_IKV_Resource, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(BatchMemoryInImp)
        COM_INTERFACE_ENTRY(IKV_BatchMemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(BatchMemoryInImp)
        MULTI_DISPATCH_ENTRY(IKV_BatchMemoryAccessor, IID_IKV_BatchMemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    // E_POINTER while not connected.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP ReadBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data) override;
    STDMETHODIMP WriteBatches(IKV_Transaction* transaction, SAFEARRAY* addresses, SAFEARRAY* data) override;
};

} // namespace CKavrel
