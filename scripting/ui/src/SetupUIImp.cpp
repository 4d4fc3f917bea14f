/*
 * Creates a new main pane each time an engine is set and registers it there as "ScriptUI". The
 * engine is called late bound, by method name, so no type library of it is needed. The first
 * failing HRESULT goes back to the caller unchanged.
 */
#include "SetupUIImp.h"

#include "MainPaneImp.h"
#include "NewObject.h"
#include "UIModule.h"

namespace {

// The Script Control's AddObject(name, object, addMembers), called through its dispatch
// interface: an engine without it answers E_NOINTERFACE or DISP_E_UNKNOWNNAME.
HRESULT addObject(IUnknown* engine, const wchar_t* name, IDispatch* object, bool addMembers)
{
    ATL::CComPtr<IDispatch> control;
    HRESULT hr = engine->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&control));
    if (FAILED(hr))
        return hr;
    LPOLESTR member = const_cast<LPOLESTR>(L"AddObject");
    DISPID dispid = 0;
    hr = control->GetIDsOfNames(IID_NULL, &member, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr))
        return hr;
    // Arguments in reverse order.
    VARIANT args[3];
    args[2].vt = VT_BSTR;
    // The string is the one argument owned here, hence the free after Invoke. The object is just
    // lent for the call, so it gets no AddRef.
    args[2].bstrVal = ::SysAllocString(name);
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = object;
    args[0].vt = VT_BOOL;
    args[0].boolVal = addMembers ? VARIANT_TRUE : VARIANT_FALSE;
    DISPPARAMS params{args, nullptr, 3, 0};
    hr = control->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    ::SysFreeString(args[2].bstrVal);
    return hr;
}

} // namespace

STDMETHODIMP CSetupUI::put_EngineToUse(IUnknown* engine)
{
    return guardedCall([&] {
        if (!engine)
            return E_POINTER;
        // This reference ends with the method; after that the pane lives on through the references
        // the engine took.
        ATL::CComPtr<IDispatch> pane;
        HRESULT hr = newObject<CMainPane>(&pane);
        if (FAILED(hr))
            return hr;
        // With false the pane's members don't become global names, so scripts have to write
        // "ScriptUI." before them.
        return addObject(engine, L"ScriptUI", pane, false);
    });
}
