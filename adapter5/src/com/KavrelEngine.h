// The engine object "CKavrel.KavrelEngine": the previous generation's entry point.
#pragma once

#include "CKavrel5Adapter.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CKavrelEngine
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CKavrelEngine, &CLSID_KavrelEngine>,
      public ATL::IDispatchImpl<IKavrelEngine, &IID_IKavrelEngine, &LIBID_CKAVRELLib>,
      public ATL::IDispatchImpl<IVersion, &IID_IVersion, &LIBID_CKAVRELLib>,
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

    // The objects whose classes are not served yet answer E_NOTIMPL.
    STDMETHODIMP get_Interpreter(IInterpreter** interpreter) override;
    STDMETHODIMP get_Options(IOptions** options) override;
    STDMETHODIMP get_ScriptCore(IScriptCore** core) override;
    STDMETHODIMP get_ChipDB(IChipDB** chipDb) override;
    STDMETHODIMP get_TerminalEngine(ITerminalEngine** engine) override;
    STDMETHODIMP get_Messenger(IMessenger** messenger) override;

    // "CKavrel5 Adapter " and the product version of the module's version resource.
    STDMETHODIMP get_Version(BSTR* version) override;
};

} // namespace Kavrel
