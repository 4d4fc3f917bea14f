/*
 * Answers property queries from a list of objects by asking them in list order. HasProperty and
 * GetProperty stop at the first object that has the name, while GetPropertyNames goes through all
 * of them. Values are not stored here: each call asks the objects again, so later changes to them
 * show through. The list itself is set once in create and only read afterwards.
 */
#include "PropertyContainerImp.h"

#include "ComOperation.h"
#include "PropertyArrays.h"
#include "ServerErrors.h"

namespace CKavrel {
namespace {

void check(HRESULT hr, IKV_Properties* object)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, IID_IKV_Properties);
}

bool has(IKV_Properties* object, BSTR name)
{
    VARIANT_BOOL found = VARIANT_FALSE;
    check(object->HasProperty(name, &found), object);
    return found == VARIANT_TRUE;
}

} // namespace

IKV_QueryPropertyPtr PropertyContainerImp::create(Objects objects)
{
    ATL::CComObject<PropertyContainerImp>* container = nullptr;
    const HRESULT hr = ATL::CComObject<PropertyContainerImp>::CreateInstance(&container);
    if (FAILED(hr))
        throw kcl::Exception(L"Could not create an IKV_QueryProperty object", hr);
    // The new object starts with a reference count of zero, so this pointer has to hold it before
    // anything else is done with it.
    IKV_QueryPropertyPtr result(static_cast<IKV_QueryProperty2*>(container));
    container->m_objects = std::move(objects);
    return result;
}

STDMETHODIMP PropertyContainerImp::HasProperty(BSTR name, VARIANT_BOOL* found)
{
    return comOperation(CLSID_PropertyContainer, [&] {
        requireArgument(found);
        *found = VARIANT_FALSE;
        // An empty list leaves the answer at VARIANT_FALSE set above.
        for (const IKV_PropertiesPtr& object : m_objects)
            if (has(object, name)) {
                *found = VARIANT_TRUE;
                return;
            }
    });
}

STDMETHODIMP PropertyContainerImp::GetProperty(BSTR name, BSTR* value)
{
    return comOperation(CLSID_PropertyContainer, [&] {
        requireArgument(value);
        for (const IKV_PropertiesPtr& object : m_objects)
            if (has(object, name)) {
                // If both the first and the third object have the name, the first one's value is
                // returned. A failure here is raised as it is; later objects are not tried.
                check(object->GetProperty(name, value), object);
                return;
            }
        throw EProperty(errors::propertyNotFound, L"%s", name ? name : L"");
    });
}

STDMETHODIMP PropertyContainerImp::GetPropertyNames(SAFEARRAY** names)
{
    return comOperation(IID_IKV_QueryProperty2, [&] {
        requireArgument(names);
        std::vector<_bstr_t> all;
        for (const IKV_PropertiesPtr& object : m_objects) {
            SAFEARRAY* own = nullptr;
            check(object->GetPropertyNames(&own), object);
            // Each object's array belongs to this method and is destroyed at the end of its turn,
            // also when textsOf raises. The names are copies by then and outlive it.
            const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owner(own);
            for (_bstr_t& name : textsOf(own))
                all.push_back(std::move(name));
        }
        *names = toTextArray(all);
    });
}

} // namespace CKavrel
