// "MemoryIn": the component's memory over the plug-in memory connection of its
// "PhysicalConnector"'s bus ("MemOut"), every transfer reported to the dump dispatcher.
#pragma once

#include "CKavrelExe7.h"
#include "DumpDispatcherImp.h"
#include "MemoryInFeature.h"
#include "features/FeatureSkeleton.h"

namespace CKavrel {

using MemoryInSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_MemoryAccessor, IID_IKV_MemoryAccessor>, Dual<IKV_Resource, IID_IKV_Resource>,
                   Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    FeatureImp, DumpDispatcherImp, IKV_MemoryAccessor, IKV_Resource>;

class ATL_NO_VTABLE MemoryInImp
    : public MemoryInFeature<MemoryInImp, MemoryInSkeleton, IKV_MemoryAccessorPtr, CLSID_MemoryIn> {
public:
    // E_POINTER while not connected.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;
};

} // namespace CKavrel
