// "MemoryAccessor2": a window [StartMemory, EndMemory] onto the memory accessor feature named by
// "Dependency"; transfers outside it are refused, the others forwarded, and so is the join.
#pragma once

#include "CKavrelExe7.h"
#include "MemoryWindowFeature.h"
#include "ServerPointers.h"
#include "features/FeatureSkeleton.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE MemoryAccessor2Imp
    : public MemoryWindowFeature<ResourceFeature<IKV_MemoryAccessor, IID_IKV_MemoryAccessor>, CLSID_MemoryAccessor2> {
public:
    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;

private:
    IKV_MemoryAccessorPtr inner();
    // EMemIn "Invalid address range" unless start <= address and address + count <= end.
    void checkRange(std::uint32_t address, std::uint32_t count) const;

    IKV_MemoryAccessorPtr m_inner; // guarded by the feature lock
};

} // namespace CKavrel
