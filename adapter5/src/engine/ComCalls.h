// Calls into the core's objects: a failure raises _com_error with the callee's error
// information; a missing object raises E_POINTER.
#pragma once

#include <CKavrel7Pointers.h>

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <memory>
#include <vector>

namespace Kavrel {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

[[noreturn]] inline void raise(HRESULT hr)
{
    throw _com_error(hr);
}

inline void check(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr)) {
        _com_issue_errorex(hr, object, interfaceId);
        raise(hr);
    }
}

template <class Pointer>
auto* require(const Pointer& pointer)
{
    if (!pointer)
        raise(E_POINTER);
    return pointer.GetInterfacePtr();
}

// Whether the two pointers are one COM object (both null counts as one).
bool sameObject(IUnknown* a, IUnknown* b) noexcept;

// The objects of an array a call returned (which this takes over), each asked for the
// pointer's interface, in order; an element without it is left out.
template <class Pointer>
std::vector<Pointer> objectsOf(SAFEARRAY* array)
{
    const SafeArrayHolder held(array);
    std::vector<Pointer> objects;
    if (!array)
        return objects;
    const kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& element = reader.at(i);
        Pointer object;
        if ((V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) && V_UNKNOWN(&element))
            V_UNKNOWN(&element)->QueryInterface(Pointer::GetIID(), reinterpret_cast<void**>(&object));
        if (object)
            objects.push_back(object);
    }
    return objects;
}

// The property's text through the object's IKV_Properties; _com_error on failure.
_bstr_t propertyOf(IUnknown* object, const wchar_t* name);
void setPropertyOf(IUnknown* object, const wchar_t* name, const _bstr_t& value);
// A filter array of VT_BSTR texts, destroyed with the holder.
SafeArrayHolder filterOf(const std::vector<_bstr_t>& texts);

} // namespace Kavrel
