// The base of a creatable class: its CLSID, its creator (aggregatable unless the class says
// otherwise with DECLARE_NOT_AGGREGATABLE) and its class object.
#pragma once

#include "atl/AtlClassFactory.h"

namespace ATL {

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    DECLARE_AGGREGATABLE(T)
    DECLARE_CLASSFACTORY()

    static const CLSID& GetObjectCLSID() noexcept { return *pclsid; }

    template <class Q>
    static HRESULT CreateInstance(IUnknown* outer, Q** out)
    {
        return T::_CreatorClass::CreateInstance(outer, __uuidof(Q), reinterpret_cast<void**>(out));
    }
    template <class Q>
    static HRESULT CreateInstance(Q** out)
    {
        return T::_CreatorClass::CreateInstance(nullptr, __uuidof(Q), reinterpret_cast<void**>(out));
    }
};

} // namespace ATL
