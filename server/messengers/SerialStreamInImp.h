// "SerialStreamIn": the byte stream of a chain that talks to a board over a serial line. At
// connect it makes its own plug-in stream connection through the serial "StreamOut" factory on
// its physical connector's bus, with this feature's line settings; through IKV_SerialSettings a
// client reads and changes that connection's settings while connected.
#pragma once

#include "DbgRefCounter.h"
#include "EarlyInput.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "StreamInFeature.h"

namespace CKavrel {

inline constexpr GUID CLSID_SerialStreamIn = {0xB6A963FF, 0xE372, 0x4579, {0x86, 0x43, 0xDE, 0x51, 0xDB, 0xD0, 0x00, 0x86}};

class SerialStreamInImp;
using SerialStreamInDispatch = CMultiDispatch<SerialStreamInImp, FeatureImp, IKV_Resource, IKV_Stream, IKV_SerialSettings>;

class ATL_NO_VTABLE SerialStreamInImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public StreamInFeature<SerialStreamInImp, SerialStreamInDispatch, CLSID_SerialStreamIn, chain::kSerialProtocol>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Stream, &IID_IKV_SerialSettings, &IID_IKV_Resource,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable>,
      public IWaitingBytes,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(SerialStreamInImp)
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY_IID(IID_IWaitingBytes, IWaitingBytes)
        COM_INTERFACE_ENTRY(IKV_SerialSettings)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(SerialStreamInImp)
        MULTI_DISPATCH_ENTRY(IKV_Stream, IID_IKV_Stream, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_SerialSettings, IID_IKV_SerialSettings, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction* transaction, long timeout, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data) override;
    STDMETHODIMP TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes) override;

    STDMETHODIMP SetBaudRate(IKV_Transaction* transaction, long value) override;
    STDMETHODIMP SetStopBits(IKV_Transaction* transaction, long code) override;
    STDMETHODIMP SetParity(IKV_Transaction* transaction, long code) override;
    STDMETHODIMP SetDataBits(IKV_Transaction* transaction, long value) override;
    STDMETHODIMP BaudRate(long* value) override;
    STDMETHODIMP StopBits(long* code) override;
    STDMETHODIMP Parity(long* code) override;
    STDMETHODIMP DataBits(long* value) override;
    STDMETHODIMP PortName(BSTR* name) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    // The connection's setting through the inner stream's properties.
    void setConnectionProperty(const wchar_t* name, const wchar_t* text);
    _bstr_t connectionProperty(const wchar_t* name);
};

} // namespace CKavrel
