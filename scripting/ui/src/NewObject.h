// A new object of one of the library's classes, asked for an interface with a new reference.
#pragma once

#include <atlcom.h>

template <class Class, class Itf>
HRESULT newObject(Itf** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ATL::CComObject<Class>* object = nullptr;
    HRESULT hr = ATL::CComObject<Class>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    object->AddRef();
    hr = object->QueryInterface(__uuidof(Itf), reinterpret_cast<void**>(out));
    object->Release();
    return hr;
}
