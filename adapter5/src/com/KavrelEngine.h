// The engine object "CKavrel.KavrelEngine": the previous generation's entry point.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"

#include "kcl/MultiDispatch.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CKavrelEngine
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CKavrelEngine, &CLSID_KavrelEngine>,
      public CKavrel::CMultiDispatch<CKavrelEngine, IKavrelEngine, IVersion>,
      public ATL::ISupportErrorInfoImpl<&IID_IKavrelEngine, &IID_IVersion> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"KavrelEngine Class",
                                                         .progId = L"CKavrel.KavrelEngine.1",
                                                         .versionIndependentProgId = L"CKavrel.KavrelEngine",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CKavrelEngine)
        COM_INTERFACE_ENTRY(IKavrelEngine)
        COM_INTERFACE_ENTRY(IVersion)
        COM_INTERFACE_ENTRY2(IDispatch, IKavrelEngine)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // Scripts reach the members of both interfaces by name.
    BEGIN_MULTI_DISPATCH_MAP(CKavrelEngine)
        MULTI_DISPATCH_ENTRY(IKavrelEngine, IID_IKavrelEngine, LIBID_CKAVRELLib)
        MULTI_DISPATCH_ENTRY(IVersion, IID_IVersion, LIBID_CKAVRELLib)
    END_MULTI_DISPATCH_MAP()

    // A client that binds to the interface's own DISPIDs reaches IKavrelEngine.
    HRESULT DispatchInvokeFallback(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) noexcept
    {
        if ((static_cast<DWORD>(id) & 0xFFFF0000u) != 0)
            return DISP_E_MEMBERNOTFOUND;
        return Invoke(static_cast<DISPID>(static_cast<DWORD>(id) | 0x10000u), iid, lcid, flags, params, result,
                      exception, argError);
    }

    // A new engine state; the error information of the core's calls reaches this process.
    HRESULT FinalConstruct();

    // Each read makes a new object sharing this engine's state.
    STDMETHODIMP get_Interpreter(IInterpreter** interpreter) override;
    STDMETHODIMP get_Options(IOptions** options) override;
    STDMETHODIMP get_ScriptCore(IScriptCore** core) override;
    STDMETHODIMP get_ChipDB(IChipDB** chipDb) override;
    STDMETHODIMP get_TerminalEngine(ITerminalEngine** engine) override;
    STDMETHODIMP get_Messenger(IMessenger** messenger) override;

    // "CKavrel5 Adapter " and the product version of the module's version resource.
    STDMETHODIMP get_Version(BSTR* version) override;

private:
    EngineRef m_engine;
};

} // namespace Kavrel
