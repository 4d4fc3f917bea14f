// Creates an object of one of the server's own classes, which clients cannot create.
#pragma once

#include "ComOperation.h"

#include <atlcom.h>

namespace CKavrel {

// The new object with a first reference held by `holder`; a failed creation throws
// kcl::Exception with `failure` and the creation's HRESULT.
template <class T, class Holder>
T* createServerObject(Holder& holder, const wchar_t* failure)
{
    ATL::CComObject<T>* object = nullptr;
    const HRESULT hr = ATL::CComObject<T>::CreateInstance(&object);
    if (FAILED(hr))
        throw kcl::Exception(failure, hr);
    holder = object;
    return object;
}

} // namespace CKavrel
