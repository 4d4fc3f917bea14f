// "LedBlMemoryAccessor": the LED/backlight memory behind the paged window, in whole 32-bit
// words (least significant byte at the lower address) over the component's I2C feature.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "LedBlWindow.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE LedBlMemoryAccessorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<LedBlMemoryAccessorImp, IKV_MemoryAccessor, IKV_Resource, FeatureImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MemoryAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Resource, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(LedBlMemoryAccessorImp)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(LedBlMemoryAccessorImp)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // E_POINTER before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long address) override;
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long address) override;

private:
    void checkRange(std::uint32_t address, std::uint32_t count) const;
    std::uint32_t readWord(IKV_Transaction* transaction, std::uint32_t wordAddress);
    void writeWord(IKV_Transaction* transaction, std::uint32_t wordAddress, std::uint32_t word);

    LedBlWindow m_window;
    std::uint32_t m_startMemory = 0;
    std::uint32_t m_endMemory = 0;
};

} // namespace CKavrel
