/*
 * Creates and reads a small object that pairs a property name with its owner. create fills in both
 * members, and the getters return a copy of the name and a counted pointer to the owner.
 */
#include "PropertyRefImp.h"

#include "ComOperation.h"

namespace CKavrel {

IKV_PropertyRefPtr PropertyRefImp::create(const _bstr_t& name, IDispatch* owner)
{
    ATL::CComObject<PropertyRefImp>* reference = nullptr;
    const HRESULT hr = ATL::CComObject<PropertyRefImp>::CreateInstance(&reference);
    if (FAILED(hr))
        _com_issue_error(hr);
    IKV_PropertyRefPtr result(static_cast<IKV_PropertyRef*>(reference));
    reference->m_name = name;
    // The CComPtr member counts a reference, so the owner lives at least as long as this object.
    reference->m_owner = owner;
    return result;
}

STDMETHODIMP PropertyRefImp::get_Name(BSTR* name)
{
    return comOperation(IID_IKV_PropertyRef, [&] {
        requireArgument(name);
        *name = m_name.copy();
    });
}

STDMETHODIMP PropertyRefImp::get_Owner(IDispatch** owner)
{
    return comOperation(IID_IKV_PropertyRef, [&] {
        // Detach hands the temporary's reference to the caller, while m_owner keeps its own.
        // Without an owner the result is null.
        requireArgument(owner);
        *owner = ATL::CComPtr<IDispatch>(m_owner).Detach();
    });
}

} // namespace CKavrel
