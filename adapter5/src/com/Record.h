// "CKavrel.Record": one block of a memory image, its address and its bytes as an array of
// VT_UI1 VARIANTs; the previous-generation buffer hands one out per record.
#pragma once

#include "CKavrel5Adapter.h"
#include "buffer/Buffer.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CRecord : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                              public ATL::CComCoClass<CRecord, &CLSID_Record>,
                              public ATL::IDispatchImpl<IRecord, &IID_IRecord, &LIBID_CKAVRELLib>,
                              public ATL::ISupportErrorInfoImpl<&IID_IRecord> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"Record Class",
                                                         .progId = L"CKavrel.Record.1",
                                                         .versionIndependentProgId = L"CKavrel.Record",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CRecord)
        COM_INTERFACE_ENTRY(IRecord)
        COM_INTERFACE_ENTRY2(IDispatch, IRecord)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    CRecord() { VariantInit(&m_buffer); }
    ~CRecord() { VariantClear(&m_buffer); }

    STDMETHODIMP get_Address(long* address) override;
    STDMETHODIMP put_Address(long address) override;
    // The element count of the buffer array, 0 without one.
    STDMETHODIMP get_Size(long* size) override;
    STDMETHODIMP get_buffer(VARIANT* bytes) override;
    // An array of VARIANT (each element converted to a byte) or of bytes; the old buffer stays
    // when the new one cannot be made.
    STDMETHODIMP put_buffer(VARIANT bytes) override;

    // The block's address and a copy of its bytes; a block of length 0 leaves the record as it
    // is. False when the array cannot be made.
    bool fill(const Buffer::Record& block);

private:
    void replaceBuffer(SAFEARRAY* array);

    long m_address = 0;
    VARIANT m_buffer;
};

} // namespace Kavrel
