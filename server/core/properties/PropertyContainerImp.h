// PropertyContainer: read-only access to the properties of an ordered list of objects as if
// they were one bag; the first listed object that has a property gives its value. Made only
// inside the server.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"

#include <atlcom.h>

#include <memory>
#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE PropertyContainerImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PropertyContainerImp, IKV_QueryProperty2>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_QueryProperty, &IID_IKV_QueryProperty2>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PropertyContainerImp)
        COM_INTERFACE_ENTRY(IKV_QueryProperty2)
        COM_INTERFACE_ENTRY2(IKV_QueryProperty, IKV_QueryProperty2)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_QueryProperty2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PropertyContainerImp)
        MULTI_DISPATCH_ENTRY(IKV_QueryProperty2, IID_IKV_QueryProperty2, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    using Objects = std::vector<IKV_PropertiesPtr>;

    // A container over the objects, in this order; it never changes afterwards.
    static IKV_QueryPropertyPtr create(Objects objects);

    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override;
    // EProperty "Property not found", a line feed and the name when no object has it.
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    // The names of every object, object by object: a name may occur more than once.
    STDMETHODIMP GetPropertyNames(SAFEARRAY** names) override;

private:
    Objects m_objects;
};

} // namespace CKavrel
