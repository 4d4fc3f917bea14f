// "LedBlRegisterAccessor": the chip's LED/backlight registers over the component's I2C
// feature, each byte through the paged window ("LedBlOffset" the base of the paged space) or,
// for registers with "LEDBL_General", directly at the register's own sub-address.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "LedBlWindow.h"
#include "MultiDispatch.h"
#include "RegisterObjects.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE LedBlRegisterAccessorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<LedBlRegisterAccessorImp, IKV_RegisterAccessor, IKV_Resource, FeatureImp>,
      public RegisterAccessorImpl,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_RegisterAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Resource, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(LedBlRegisterAccessorImp)
        COM_INTERFACE_ENTRY(IKV_RegisterAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(LedBlRegisterAccessorImp)
        MULTI_DISPATCH_ENTRY(IKV_RegisterAccessor, IID_IKV_RegisterAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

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
