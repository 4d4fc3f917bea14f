// The library's way of calling through the object model's interfaces: a failure raises
// _com_error with the callee's error information, a null pointer raises E_POINTER.
#pragma once

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <memory>

namespace KavrelUtil::detail {

using UnknownPtr = _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>>;
using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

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

// `text` taken over from an out-parameter.
inline _bstr_t adopt(BSTR text)
{
    return _bstr_t(text, false);
}

} // namespace KavrelUtil::detail
