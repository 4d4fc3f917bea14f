// The engine's script engine: runs a VBScript text whose MAIN gives the result, with the engine's
// interpreter and messenger (members global) and options as named objects.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CScriptCore : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::IDispatchImpl<IScriptCore, &IID_IScriptCore, &LIBID_CKAVRELLib>,
                                  public ATL::ISupportErrorInfoImpl<&IID_IScriptCore> {
public:
    BEGIN_COM_MAP(CScriptCore)
        COM_INTERFACE_ENTRY(IScriptCore)
        COM_INTERFACE_ENTRY2(IDispatch, IScriptCore)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    void setEngine(const EngineRef& engine) { m_engine = engine; }

    // The window the control shows its user interface over; a handle value of 32 bits.
    STDMETHODIMP get_hWnd(long* window) override;
    STDMETHODIMP put_hWnd(long window) override;
    // A Script Control of its own for each call; script errors carry their line and column.
    STDMETHODIMP Execute(BSTR code, VARIANT* result) override;
    // Stored only.
    STDMETHODIMP get_Terminal(ITerminal** terminal) override;
    STDMETHODIMP put_Terminal(ITerminal* terminal) override;

private:
    _variant_t run(BSTR code);

    EngineRef m_engine;
    ATL::CComPtr<ITerminal> m_terminal;
    long m_window = 0;
};

} // namespace Kavrel
