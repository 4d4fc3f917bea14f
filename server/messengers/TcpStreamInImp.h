// "TcpIn": the byte stream of a chain that talks to a board over TCP. At connect it makes its own
// plug-in stream connection through the TCP "StreamOut" factory on its physical connector's bus
// (whose "address" and "port" come from this feature's properties); it traces and reports every
// transfer.
#pragma once

#include "DumpDispatcherImp.h"
#include "EarlyInput.h"
#include "StreamInFeature.h"
#include "features/FeatureSkeleton.h"

#include <string>

namespace CKavrel {

inline constexpr GUID CLSID_TcpIn = {0x1E29C0AA, 0x2150, 0x43C6, {0xB3, 0x57, 0xF9, 0x0B, 0x56, 0x60, 0x83, 0x1F}};

using TcpStreamInSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Stream, IID_IKV_Stream>, Dual<IKV_Resource, IID_IKV_Resource>,
                   Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    FeatureImp, DumpDispatcherImp, IKV_Resource, IKV_Stream>;

class ATL_NO_VTABLE TcpStreamInImp
    : public StreamInFeature<TcpStreamInImp, TcpStreamInSkeleton, CLSID_TcpIn, chain::kTcpProtocol>,
      public IWaitingBytes {
public:
    BEGIN_COM_MAP(TcpStreamInImp)
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY_IID(IID_IWaitingBytes, IWaitingBytes)
        COM_INTERFACE_ENTRY_CHAIN(TcpStreamInSkeleton)
    END_COM_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP Read(IKV_Transaction* transaction, long timeout, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data) override;
    STDMETHODIMP TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    void saveSettings();

    std::wstring m_address;
    std::wstring m_port;
};

} // namespace CKavrel
