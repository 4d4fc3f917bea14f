// The previous generation's connection interface: connect from a parameter text or from
// settings, disconnect, the connection dialog, the default connection, the dump sinks.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE COptions : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::IDispatchImpl<IOptions3, &IID_IOptions3, &LIBID_CKAVRELLib>,
                               public ATL::ISupportErrorInfoImpl<&IID_IOptions, &IID_IOptions2> {
public:
    BEGIN_COM_MAP(COptions)
        COM_INTERFACE_ENTRY(IOptions3)
        COM_INTERFACE_ENTRY2(IOptions2, IOptions3)
        COM_INTERFACE_ENTRY2(IOptions, IOptions3)
        COM_INTERFACE_ENTRY2(IDispatch, IOptions3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    void setEngine(const EngineRef& engine) { m_engine = engine; }

    // The parameters go into new registry settings (HKLM "Software\Orvane\CKavrel\1.0"), which
    // become the current settings, and the set-up runs on them. Where the registry refuses the
    // writes, the current settings keep the values in memory over the registry's. A refused
    // parameter text is E_FAIL without error information.
    STDMETHODIMP Connect(BSTR parameters) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP SetupDialog(long window) override;
    STDMETHODIMP get_DumpInterface(IDump** dump) override;
    STDMETHODIMP put_DumpInterface(IDump* dump) override;
    STDMETHODIMP DefaultConnect() override;
    STDMETHODIMP get_IsConnected(long* connected) override;
    STDMETHODIMP PinConfigurationDialog() override;
    STDMETHODIMP Connect2(ISettings* settings) override;
    // Null before any Connect or Connect2.
    STDMETHODIMP get_CurrentSettings(ISettings** settings) override;
    STDMETHODIMP get_FwDumpInterface(IFwDump** dump) override;
    STDMETHODIMP put_FwDumpInterface(IFwDump* dump) override;

private:
    template <class Body>
    HRESULT guardedCall(Body&& body);

    EngineRef m_engine;
    ATL::CComPtr<ISettings> m_current;
};

} // namespace Kavrel
