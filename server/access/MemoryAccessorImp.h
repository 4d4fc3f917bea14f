// "MemoryAccessor": reads and writes a component's memory by address through its read and write
// commands (named by the properties "Read" and "Write"), each request led by the byte of
// "AddressSpace" when the feature has that property.
#pragma once

#include "AccessorCommonImp.h"
#include "CKavrelExe7.h"
#include "MemoryWindowFeature.h"
#include "features/FeatureSkeleton.h"

#include <cstdint>

namespace CKavrel {

using MemoryAccessorSkeleton =
    ResourceFeature<IKV_MemoryAccessor, IID_IKV_MemoryAccessor, IKV_MemoryAccessor, AccessorCommonImp>;

class ATL_NO_VTABLE MemoryAccessorImp
    : public MemoryWindowFeature<MemoryAccessorSkeleton, CLSID_MemoryAccessor, 0xFFFFFFFF> {
public:
    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;

private:
    IKV_CommandPtr heldCommand(const IKV_CommandPtr& command);
    // The parameters of a request, led by the address-space byte when there is one.
    SAFEARRAY* request(std::initializer_list<VARIANT> parameters);

    // Guarded by the feature lock.
    bool m_hasAddressSpace = false;
    std::uint8_t m_addressSpace = 0;
};

} // namespace CKavrel
