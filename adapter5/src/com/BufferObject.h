// The previous generation's memory-image object (IBuffer3) over one Kavrel::Buffer image, as
// the engine's memory reads hand it out and its writes read it: the image's address and size,
// and its contents as a byte array and as a memory image array. Its record members are not
// served yet (E_NOTIMPL).
#pragma once

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"
#include "buffer/Buffer.h"

#include <atlcom.h>

#include <comdef.h>

#include <cstdint>

namespace Kavrel {

class ATL_NO_VTABLE CBuffer : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                              public ATL::IDispatchImpl<IBuffer3, &IID_IBuffer3, &LIBID_CKAVRELLib>,
                              public ATL::ISupportErrorInfoImpl<&IID_IBuffer, &IID_IBuffer2, &IID_IBuffer3> {
public:
    BEGIN_COM_MAP(CBuffer)
        COM_INTERFACE_ENTRY(IBuffer3)
        COM_INTERFACE_ENTRY2(IBuffer2, IBuffer3)
        COM_INTERFACE_ENTRY2(IBuffer, IBuffer3)
        COM_INTERFACE_ENTRY2(IDispatch, IBuffer3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP Load(BSTR fileName) override;
    STDMETHODIMP Save(BSTR fileName) override;
    // The image's start address, 0 without an image; put moves every record.
    STDMETHODIMP get_Address(long* address) override;
    STDMETHODIMP put_Address(long address) override;
    // End address minus start address, 0 without an image.
    STDMETHODIMP get_Size(long* size) override;
    // From the start address to the end, holes as 0xFF; E_FAIL without an image.
    STDMETHODIMP get_Buffer(SAFEARRAY** bytes) override;
    // One record at the array's lower bound becomes the whole image.
    STDMETHODIMP put_Buffer(SAFEARRAY* bytes) override;
    // VT_UI1 per byte of a record, VT_EMPTY in holes; E_FAIL without an image.
    STDMETHODIMP get_VariantBuffer(SAFEARRAY** image) override;
    // One record at the lower bound: VT_EMPTY gives 0xFF, any other element its byte value.
    STDMETHODIMP put_VariantBuffer(SAFEARRAY* image) override;
    STDMETHODIMP get_CRC(long* crc) override;
    STDMETHODIMP NumRecords(long* count) override;
    STDMETHODIMP Restart() override;
    STDMETHODIMP NextRecord(VARIANT* record) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP SetMem(long address, VARIANT bytes) override;
    STDMETHODIMP Merge(VARIANT buffer) override;

private:
    BufferRef m_image;
};

// A new buffer object holding the memory image array.
ATL::CComPtr<IBuffer> newBufferObject(SAFEARRAY* image);

// What a memory write sends: the image array (VT_ARRAY | VT_VARIANT), its address and size.
struct BufferContents {
    _variant_t image;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
};
// Read through the interface alone (VariantBuffer, Address, Size); null is E_POINTER, a failing
// read raises its HRESULT with the buffer's error information.
BufferContents contentsOf(IBuffer* buffer);
// Data, Address and Size of a helper-library buffer.
BufferContents contentsOf(IKV_Buffer* buffer);

} // namespace Kavrel
