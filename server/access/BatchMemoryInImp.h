// "BatchMemoryIn": the memory-in feature with the plug-in's batch transfers (several address
// ranges in one plug-in call); the batches are not reported to the dump dispatcher.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MemoryInLink.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

namespace CKavrel {

class ATL_NO_VTABLE BatchMemoryInImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<BatchMemoryInImp, DumpDispatcherImp, FeatureImp, IKV_BatchMemoryAccessor, IKV_Resource>,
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

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // E_POINTER while not connected.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long address) override;
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long address) override;
    STDMETHODIMP ReadBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data) override;
    STDMETHODIMP WriteBatches(IKV_Transaction* transaction, SAFEARRAY* addresses, SAFEARRAY* data) override;

private:
    MemoryInLink<IKV_BatchMemoryAccessorPtr> m_link;
};

} // namespace CKavrel
