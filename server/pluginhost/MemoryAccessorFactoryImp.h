// The memory factory of a memory protocol: plug-in memory accessors, batch ones where the plug-in offers batches.
#pragma once

#include "FactorySkeleton.h"

#include "CKavrelExe7.h"

namespace CKavrel {

class ATL_NO_VTABLE MemoryAccessorFactoryImp
    : public FactorySkeleton<IKV_MemoryAccessorFactory2, IID_IKV_MemoryAccessorFactory2, IKV_MemoryAccessorFactory,
                             IID_IKV_MemoryAccessorFactory> {
public:
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_MemoryAccessor** accessor) override;
    STDMETHODIMP CreateFromCache(IKV_MemoryAccessor** accessor) override;
};

} // namespace CKavrel
