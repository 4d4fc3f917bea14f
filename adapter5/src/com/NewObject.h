// New objects of the adapter's non-creatable classes, handed out as one of their interfaces.
#pragma once

#include "engine/EngineImplementation.h"

#include <atlcom.h>

namespace Kavrel {

// A new object of the class, prepared by `prepare`, as the interface; the creation's HRESULT,
// or E_FAIL for an exception.
template <class Class, class Interface, class Prepare>
HRESULT newObject(const IID& iid, Interface** out, Prepare&& prepare)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    try {
        ATL::CComObject<Class>* object = nullptr;
        const HRESULT hr = ATL::CComObject<Class>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        prepare(*object);
        const HRESULT queried = object->QueryInterface(iid, reinterpret_cast<void**>(out));
        object->Release();
        return queried;
    } catch (...) {
        return E_FAIL;
    }
}

// A new object of the class sharing the engine state, as the interface.
template <class Class, class Interface>
HRESULT newSharing(const EngineRef& engine, const IID& iid, Interface** out)
{
    return newObject<Class>(iid, out, [&](Class& object) { object.setEngine(engine); });
}

} // namespace Kavrel
