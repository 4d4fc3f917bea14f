// PropertyContainer2: read-only access to a text property list (the plug-in host's
// auto-connect cache). Made only inside the server.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "Properties.h"
#include "ServerPointers.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE PropertyContainer2Imp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PropertyContainer2Imp, IKV_QueryProperty2>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_QueryProperty, &IID_IKV_QueryProperty2>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PropertyContainer2Imp)
        COM_INTERFACE_ENTRY(IKV_QueryProperty2)
        COM_INTERFACE_ENTRY2(IKV_QueryProperty, IKV_QueryProperty2)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_QueryProperty2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PropertyContainer2Imp)
        MULTI_DISPATCH_ENTRY(IKV_QueryProperty2, IID_IKV_QueryProperty2, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    static IKV_QueryPropertyPtr create(Properties properties);

    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override;
    // "Invalid parameter." (E_INVALIDARG) for a name that is not in the list.
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    STDMETHODIMP GetPropertyNames(SAFEARRAY** names) override;

private:
    Properties m_properties;
};

} // namespace CKavrel
