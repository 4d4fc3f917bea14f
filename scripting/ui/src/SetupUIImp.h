// "CKavrelUI.SetupUI": gives a Script Control the wizard pane as its object "ScriptUI".
#pragma once

#include <afxwin.h>

#include <atlcom.h>

#include <CKavrelUI.h>

// Does its whole job inside one property setter and keeps no state: neither the engine nor the
// pane is remembered, so this object may be released as soon as the setter has returned.
class ATL_NO_VTABLE CSetupUI : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::CComCoClass<CSetupUI, &CLSID_SetupUI>,
                               public ATL::IDispatchImpl<ISetupUI, &IID_ISetupUI, &LIBID_CKAVRELUILib>
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"SetupUI Class",
                                                         .progId = L"CKavrelUI.SetupUI.1",
                                                         .versionIndependentProgId = L"CKavrelUI.SetupUI",
                                                         .threadingModel = L"Apartment"};

    // The IDispatch entry is what lets script languages call the object by member name.
    BEGIN_COM_MAP(CSetupUI)
        COM_INTERFACE_ENTRY(ISetupUI)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(put_EngineToUse)(IUnknown* engine) override;
};
