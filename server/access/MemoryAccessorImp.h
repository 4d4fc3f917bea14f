// "MemoryAccessor": reads and writes a component's memory by address through its read and write
// commands (named by the properties "Read" and "Write"), each request led by the byte of
// "AddressSpace" when the feature has that property.
#pragma once

#include "AccessorCommonImp.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE MemoryAccessorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<MemoryAccessorImp, IKV_MemoryAccessor, AccessorCommonImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MemoryAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Resource, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(MemoryAccessorImp)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(MemoryAccessorImp)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long address) override;
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long address) override;

private:
    IKV_CommandPtr heldCommand(const IKV_CommandPtr& command);
    // The parameters of a request, led by the address-space byte when there is one.
    SAFEARRAY* request(std::initializer_list<VARIANT> parameters);
    void saveWindow();

    // Guarded by the feature lock.
    bool m_hasAddressSpace = false;
    std::uint8_t m_addressSpace = 0;
    std::uint32_t m_startMemory = 0;
    std::uint32_t m_endMemory = 0xFFFFFFFF;
};

} // namespace CKavrel
