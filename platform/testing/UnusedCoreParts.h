// The object model's component and property interfaces for fakes of the test's own (ATL objects):
// every call fails with E_NOTIMPL, and a fake derives from these and overrides the calls it
// answers; ComponentObject is both, a COM object.
#pragma once

#include "CKavrel7.h"

#include <atlbase.h>
#include <atlcom.h>

namespace kvtest {

#define KV_UNUSED_CALL(signature) STDMETHODIMP signature override { return E_NOTIMPL; }

class ATL_NO_VTABLE UnusedProperties
    : public ATL::IDispatchImpl<IKV_Properties, &IID_IKV_Properties, &LIBID_CKavrel7> {
public:
    KV_UNUSED_CALL(SetProperty(BSTR, BSTR))
    KV_UNUSED_CALL(GetProperty(BSTR, BSTR*))
    KV_UNUSED_CALL(HasProperty(BSTR, VARIANT_BOOL*))
    KV_UNUSED_CALL(RemoveProperty(BSTR))
    KV_UNUSED_CALL(GetProperties(SAFEARRAY**))
    KV_UNUSED_CALL(SetProperties(SAFEARRAY*))
    KV_UNUSED_CALL(GetPropertyNames(SAFEARRAY**))
    KV_UNUSED_CALL(GetPropertyFlags(BSTR, SAFEARRAY**))
    KV_UNUSED_CALL(SetPropertyFlags(BSTR, SAFEARRAY*))
    KV_UNUSED_CALL(HasPropertyFlag(BSTR, BSTR, VARIANT_BOOL*))
    KV_UNUSED_CALL(RemovePropertyFlag(BSTR, BSTR))
    KV_UNUSED_CALL(AddPropertyFlag(BSTR, BSTR))
    KV_UNUSED_CALL(MatchProperties(SAFEARRAY*, double*))
};

class ATL_NO_VTABLE UnusedComponent
    : public ATL::IDispatchImpl<IKV_ElectronicComponent, &IID_IKV_ElectronicComponent, &LIBID_CKavrel7> {
public:
    KV_UNUSED_CALL(AddFeature(BSTR, IKV_ElectronicComponentFeature*))
    KV_UNUSED_CALL(RemoveFeature(IKV_ElectronicComponentFeature*))
    KV_UNUSED_CALL(GetFeature(BSTR, IKV_ElectronicComponentFeature**))
    KV_UNUSED_CALL(FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**))
    KV_UNUSED_CALL(FindFeatures(SAFEARRAY*, SAFEARRAY**))
    KV_UNUSED_CALL(GetFeatures(SAFEARRAY**))
    KV_UNUSED_CALL(get_InstanceId(BSTR*))
    KV_UNUSED_CALL(put_InstanceId(BSTR))
};

#undef KV_UNUSED_CALL

// A free-threaded component with properties: a fake component derives from it, adds what it
// answers and is made as ATL::CComObject<Fake>.
class ATL_NO_VTABLE ComponentObject
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public UnusedComponent,
      public UnusedProperties {
public:
    BEGIN_COM_MAP(ComponentObject)
        COM_INTERFACE_ENTRY(IKV_ElectronicComponent)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_ElectronicComponent)
    END_COM_MAP()
};

} // namespace kvtest
