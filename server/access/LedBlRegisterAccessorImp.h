// "LedBlRegisterAccessor": the chip's LED/backlight registers over the component's I2C
// feature, each byte through the paged window ("LedBlOffset" the base of the paged space) or,
// for registers with "LEDBL_General", directly at the register's own sub-address.
#pragma once

#include "CKavrelExe7.h"
#include "LedBlWindow.h"
#include "RegisterObjects.h"
#include "features/FeatureSkeleton.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE LedBlRegisterAccessorImp
    : public ResourceFeature<IKV_RegisterAccessor, IID_IKV_RegisterAccessor>,
      public RegisterAccessorImpl {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    // E_POINTER before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value) override;
    STDMETHODIMP WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value) override;
    STDMETHODIMP ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values) override;
    STDMETHODIMP WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values) override;

private:
    static RegisterFacts registerOf(const RegisterFacts& target);
    std::uint32_t readValue(IKV_Transaction* transaction, const RegisterFacts& reg);
    void writeValue(IKV_Transaction* transaction, const RegisterFacts& reg, std::uint32_t value);
    // The sub-address of the register's byte at `address`, its page selected first.
    std::uint32_t placeOf(IKV_Transaction* transaction, std::uint32_t address);

    LedBlWindow m_window;
    std::uint32_t m_offset = 0;
};

} // namespace CKavrel
