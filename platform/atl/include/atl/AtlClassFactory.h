// Class objects: IClassFactory over a class's creator, with LockServer through the module lock.
#pragma once

#include "atl/AtlObject.h"

#include <new>

namespace ATL {

class ATL_NO_VTABLE CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    void setCreator(_ATL_CREATORFUNC* createInstance) noexcept { m_pfnCreateInstance = createInstance; }

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // An aggregating caller must take the inner object's own IUnknown.
        if (outer && iid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        // Nothing may unwind into the COM runtime that called us.
        try {
            return m_pfnCreateInstance(outer, iid, out);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
    STDMETHOD(LockServer)(BOOL lock) override
    {
        if (lock)
            detail::lockModule();
        else
            detail::unlockModule();
        return S_OK;
    }

private:
    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

// Makes the class object of a class: a Factory (CComClassFactory or a class derived from it)
// that does not keep the module alive by itself.
template <class Factory>
class CComClassFactoryCreator {
public:
    static HRESULT CreateInstance(_ATL_CREATORFUNC* createInstance, REFIID iid, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        CComObjectNoLock<Factory>* factory = nullptr;
        HRESULT hr = CComObjectNoLock<Factory>::CreateInstance(&factory);
        if (FAILED(hr))
            return hr;
        factory->setCreator(createInstance);
        factory->AddRef();
        hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }
};

} // namespace ATL

#define DECLARE_CLASSFACTORY_EX(cf) \
public:                             \
    using _ClassFactoryCreatorClass = ::ATL::CComClassFactoryCreator<cf>;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(::ATL::CComClassFactory)
