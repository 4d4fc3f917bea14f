// Raw protocol messages through the chip's user messenger. Every failure is E_FAIL without
// error information.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CMessenger : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                 public ATL::IDispatchImpl<IMessenger, &IID_IMessenger, &LIBID_CKAVRELLib>,
                                 public ATL::ISupportErrorInfoImpl<&IID_IMessenger> {
public:
    BEGIN_COM_MAP(CMessenger)
        COM_INTERFACE_ENTRY(IMessenger)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    void setEngine(const EngineRef& engine) { m_engine = engine; }

    // The next message, an array the caller owns.
    STDMETHODIMP ReceiveMessage(SAFEARRAY** data) override;
    // A failing bound query returns its own HRESULT.
    STDMETHODIMP SendMessage(SAFEARRAY* data) override;

private:
    EngineRef m_engine;
};

} // namespace Kavrel
