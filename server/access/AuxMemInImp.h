// "AuxMemIn": the memory-in feature held by one transaction at a time, so that a sequence of
// transfers under one transaction (request block, doorbell, reply polls) is not interleaved
// with another's.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MemoryInFeature.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/ResourceTemplates.h"

namespace CKavrel {

class AuxMemInImp;
using AuxMemInDispatch = CMultiDispatch<AuxMemInImp, IKV_MemoryAccessor, HolderResourceImp<AuxMemInImp, IKV_Resource>,
                                       DumpDispatcherImp, FeatureImp>;

// Maps of its own, not the feature skeleton's: its error information leaves out IKV_Disposable.
class ATL_NO_VTABLE AuxMemInImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public MemoryInFeature<AuxMemInImp, AuxMemInDispatch, IKV_MemoryAccessorPtr, CLSID_AuxMemIn>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MemoryAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_DumpDispatcher, &IID_IKV_Resource>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(AuxMemInImp)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(AuxMemInImp)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    // The plug-in accessor's resource; EMemIn "Feature is not connected." without one.
    ATL::CComPtr<IKV_Resource> getInnerResource();
};

} // namespace CKavrel
