// The client side of a COM call: a failure raised as _com_error carrying the callee's error
// information, a null pointer raised as E_POINTER.
#pragma once

#include <comdef.h>

namespace kcl {

inline void check(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

// The interface held by `pointer`.
template <class Pointer>
auto* require(const Pointer& pointer)
{
    if (!pointer)
        _com_issue_error(E_POINTER);
    return pointer.GetInterfacePtr();
}

} // namespace kcl
