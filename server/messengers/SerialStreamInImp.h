// "SerialStreamIn": the byte stream of a chain that talks to a board over a serial line. At
// connect it makes its own plug-in stream connection through the serial "StreamOut" factory on
// its physical connector's bus, with this feature's line settings; through IKV_SerialSettings a
// client reads and changes that connection's settings while connected.
#pragma once

#include "EarlyInput.h"
#include "StreamInFeature.h"
#include "features/FeatureSkeleton.h"

namespace CKavrel {

inline constexpr GUID CLSID_SerialStreamIn = {0xB6A963FF, 0xE372, 0x4579, {0x86, 0x43, 0xDE, 0x51, 0xDB, 0xD0, 0x00, 0x86}};

using SerialStreamInSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Stream, IID_IKV_Stream>, Dual<IKV_SerialSettings, IID_IKV_SerialSettings>,
                   Dual<IKV_Resource, IID_IKV_Resource>>,
    FeatureImp, IKV_Resource, IKV_Stream, IKV_SerialSettings>;

class ATL_NO_VTABLE SerialStreamInImp
    : public StreamInFeature<SerialStreamInImp, SerialStreamInSkeleton, CLSID_SerialStreamIn, chain::kSerialProtocol>,
      public IWaitingBytes {
public:
    BEGIN_COM_MAP(SerialStreamInImp)
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY_IID(IID_IWaitingBytes, IWaitingBytes)
        COM_INTERFACE_ENTRY_CHAIN(SerialStreamInSkeleton)
    END_COM_MAP()

    HRESULT FinalConstruct();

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
