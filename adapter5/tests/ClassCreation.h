// A registered class of the adapter created by its ProgID, in process.
#pragma once

#include <atlbase.h>

namespace adaptertest {

// Null when the ProgID is not registered or the object lacks the interface.
template <class Interface>
ATL::CComPtr<Interface> create(const wchar_t* progId)
{
    CLSID clsid{};
    ATL::CComPtr<Interface> object;
    if (SUCCEEDED(CLSIDFromProgID(progId, &clsid)))
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), reinterpret_cast<void**>(&object));
    return object;
}

} // namespace adaptertest
