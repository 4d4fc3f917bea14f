// "LedBlMemoryAccessor": the LED/backlight memory behind the paged window, in whole 32-bit
// words (least significant byte at the lower address) over the component's I2C feature.
#pragma once

#include "CKavrelExe7.h"
#include "LedBlWindow.h"
#include "MemoryWindowFeature.h"
#include "features/FeatureSkeleton.h"

#include <cstdint>

namespace CKavrel {

using LedBlMemoryAccessorSkeleton = ResourceFeature<IKV_MemoryAccessor, IID_IKV_MemoryAccessor>;

class ATL_NO_VTABLE LedBlMemoryAccessorImp
    : public MemoryWindowFeature<LedBlMemoryAccessorSkeleton, CLSID_LedBlMemoryAccessor> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;

    // E_POINTER before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;

private:
    void checkRange(std::uint32_t address, std::uint32_t count) const;
    std::uint32_t readWord(IKV_Transaction* transaction, std::uint32_t wordAddress);
    void writeWord(IKV_Transaction* transaction, std::uint32_t wordAddress, std::uint32_t word);

    LedBlWindow m_window;
};

} // namespace CKavrel
