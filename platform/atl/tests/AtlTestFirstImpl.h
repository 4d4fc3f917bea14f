// The members of IAtlTestFirst that every test class implements alike.
#pragma once

#include <atlcom.h>

#include "AtlTestObjects.h"

namespace atltest {

// Base must declare these four methods as virtual, since each is marked override; the alias below
// supplies them through IDispatchImpl. A test class derives from this and adds only what sets it
// apart.
template <class Base>
class ATL_NO_VTABLE AtlTestFirstImpl : public Base {
public:
    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override
    {
        if (!sum)
            return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    STDMETHODIMP get_Name(BSTR* name) override { return m_name.CopyTo(name); }
    STDMETHODIMP put_Name(BSTR name) override { return m_name.AssignBSTR(name); }
    // Returns the id of the process in which the object's code runs, so a caller can compare it
    // with its own.
    STDMETHODIMP ProcessId(LONG* pid) override
    {
        if (!pid)
            return E_POINTER;
        *pid = static_cast<LONG>(GetCurrentProcessId());
        return S_OK;
    }

private:
    // Kept per object, so a name put on one instance does not show on another.
    CComBSTR m_name;
};

using AtlTestFirstDispatch =
    AtlTestFirstImpl<IDispatchImpl<IAtlTestFirst, &IID_IAtlTestFirst, &LIBID_AtlTestObjectsLib>>;

} // namespace atltest
