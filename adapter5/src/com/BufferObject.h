// The previous generation's memory-image object (IBuffer3) over one Kavrel::Buffer image, as
// "CKavrel.Buffer" and the object the engine's memory reads hand out and its writes read: the
// image's files, address, size and CRC, its contents as a byte array and as a memory image
// array, its records one by one as Record objects. Failures of the image are a bare E_FAIL.
#pragma once

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"
#include "buffer/Buffer.h"

#include <atlcom.h>

#include <comdef.h>

#include <cstdint>

namespace Kavrel {

class ATL_NO_VTABLE CBuffer : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                              public ATL::CComCoClass<CBuffer, &CLSID_buffer>,
                              public ATL::IDispatchImpl<IBuffer3, &IID_IBuffer3, &LIBID_CKAVRELLib>,
                              public ATL::ISupportErrorInfoImpl<&IID_IBuffer, &IID_IBuffer2, &IID_IBuffer3> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"Buffer Class",
                                                         .progId = L"CKavrel.Buffer.1",
                                                         .versionIndependentProgId = L"CKavrel.Buffer",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CBuffer)
        COM_INTERFACE_ENTRY(IBuffer3)
        COM_INTERFACE_ENTRY2(IBuffer2, IBuffer3)
        COM_INTERFACE_ENTRY2(IBuffer, IBuffer3)
        COM_INTERFACE_ENTRY2(IDispatch, IBuffer3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // A .hex (records up to 128 bytes apart joined) or .bin file replaces the image.
    STDMETHODIMP Load(BSTR fileName) override;
    // E_FAIL without an image.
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
    // Over the whole image; 0x1021 for an empty one or without an image.
    STDMETHODIMP get_CRC(long* crc) override;
    STDMETHODIMP NumRecords(long* count) override;
    STDMETHODIMP Restart() override;
    // A Record object (VT_DISPATCH); E_FAIL after the last record.
    STDMETHODIMP NextRecord(VARIANT* record) override;
    STDMETHODIMP Clear() override;
    // An array (also by reference) of VARIANT or of bytes, written from address on.
    STDMETHODIMP SetMem(long address, VARIANT bytes) override;
    // Writes each record of another IBuffer3 object into this image.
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
