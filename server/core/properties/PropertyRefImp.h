// PropertyRef ("CKavrel.PropertyRef"): names one property of one object. The server sets both
// right after creating one; a client that creates one gets one with neither.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE PropertyRefImp : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                     public ATL::CComCoClass<PropertyRefImp, &CLSID_PropertyRef>,
                                     public CMultiDispatch<PropertyRefImp, IKV_PropertyRef>,
                                     public ATL::ISupportErrorInfoImpl<&IID_IKV_PropertyRef>,
                                     public Debug::DbgRefCounter {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"PropertyRef Class",
                                                         .progId = L"CKavrel.PropertyRef.1",
                                                         .versionIndependentProgId = L"CKavrel.PropertyRef"};

    BEGIN_COM_MAP(PropertyRefImp)
        COM_INTERFACE_ENTRY(IKV_PropertyRef)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PropertyRefImp)
        MULTI_DISPATCH_ENTRY(IKV_PropertyRef, IID_IKV_PropertyRef, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    // A reference to the property `name` of `owner`.
    static IKV_PropertyRefPtr create(const _bstr_t& name, IDispatch* owner);

    STDMETHODIMP get_Name(BSTR* name) override;
    STDMETHODIMP get_Owner(IDispatch** owner) override;

private:
    _bstr_t m_name;
    ATL::CComPtr<IDispatch> m_owner;
};

} // namespace CKavrel
