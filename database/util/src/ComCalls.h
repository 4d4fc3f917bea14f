// The library's way of calling through the object model's interfaces: a failure raises
// _com_error with the callee's error information, a null pointer raises E_POINTER.
#pragma once

#include <kcl/ComCalls.h>
#include <kcl/VariantArray.h>

#include <comdef.h>

#include <memory>
#include <vector>

namespace KavrelUtil::detail {

using UnknownPtr = _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>>;
using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

using kcl::check;
using kcl::require;

// `text` taken over from an out-parameter.
inline _bstr_t adopt(BSTR text)
{
    return _bstr_t(text, false);
}

// The objects of an array that a call returned, each asked for the pointer's interface, in
// order; an element without it gives a null entry.
template <class Pointer>
std::vector<Pointer> objectsOf(SAFEARRAY* array)
{
    const SafeArrayHolder held(array);
    const kcl::detail::VariantArrayReader reader(array);
    std::vector<Pointer> objects;
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& element = reader.at(i);
        Pointer object;
        if ((V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) && V_UNKNOWN(&element))
            V_UNKNOWN(&element)->QueryInterface(Pointer::GetIID(), reinterpret_cast<void**>(&object));
        objects.push_back(object);
    }
    return objects;
}

} // namespace KavrelUtil::detail
