// BufferAccessor ("CKavrelHelper7.BufferAccessor"): one memory image with its HEX and binary
// files. One instance is used by one thread at a time.
#pragma once

#include "CKavrel7.h"
#include "CKavrelHelper7.h"
#include "MemoryImage.h"

#include <atlcom.h>

namespace CKavrel {

// The multi-thread model makes the reference count interlocked but does not protect m_image, so
// callers must not let calls overlap. ATL_NO_VTABLE means that the constructor must not make
// virtual calls. The dispatch part reads its type information from the library CKavrel7, not from
// the helper's own.
class ATL_NO_VTABLE BufferAccessorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<BufferAccessorImp, &CLSID_BufferAccessor>,
      public ATL::IDispatchImpl<IKV_Buffer, &IID_IKV_Buffer, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Buffer> {
public:
    // "Free" puts the object in the multithreaded apartment, where successive calls can arrive on
    // different threads.
    static constexpr ATL::ClassRegistration registration{
        .description = L"BufferAccessor Class",
        .progId = L"CKavrelHelper7.BufferAccessor.1",
        .versionIndependentProgId = L"CKavrelHelper7.BufferAccessor",
        .threadingModel = L"Free",
        .appIdValue = true};

    // ISupportErrorInfo must stay in the map: clients query it before they use the error text of a
    // failed call.
    BEGIN_COM_MAP(BufferAccessorImp)
        COM_INTERFACE_ENTRY(IKV_Buffer)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP Load(BSTR fileName) override;
    STDMETHODIMP Save(BSTR fileName) override;
    STDMETHODIMP LoadAs(BSTR fileName, LONG format) override;
    STDMETHODIMP SaveAs(BSTR fileName, LONG format) override;
    STDMETHODIMP get_Address(LONG* address) override;
    STDMETHODIMP put_Address(LONG address) override;
    STDMETHODIMP get_EndAddress(LONG* address) override;
    STDMETHODIMP get_Size(LONG* size) override;
    STDMETHODIMP put_Size(LONG size) override;
    STDMETHODIMP get_Checksum(LONG* checksum) override;
    // By the COM rule for out parameters, the caller owns the returned array and destroys it.
    STDMETHODIMP get_Data(SAFEARRAY** data) override;
    STDMETHODIMP put_Data(SAFEARRAY* data) override;
    STDMETHODIMP ZeroRange(LONG address, LONG length) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP SetMem(LONG address, LONG length, SAFEARRAY* data) override;
    STDMETHODIMP GetMem(LONG address, LONG length, SAFEARRAY** data) override;
    STDMETHODIMP Fill(LONG address, LONG length, LONG value) override;

    // A reference to the live image, not a snapshot: later calls change it, and it ends with the
    // object.
    const MemoryImage& image() const { return m_image; }

private:
    MemoryImage m_image;
};

} // namespace CKavrel
