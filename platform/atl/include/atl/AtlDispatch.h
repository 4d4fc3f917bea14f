// IDispatch of a dual interface, served from its registered type library.
//
// CComTypeInfoHolder is the per-interface part: it loads the interface's type information on
// first use, caches the member names and answers GetIDsOfNames and Invoke for any object that
// implements the interface. IDispatchImpl uses one per interface; a dispatcher that puts several
// dual interfaces behind one IDispatch can use the holders of all of them (IDispatchImpl::_tih).
#pragma once

#include "atl/AtlModule.h"

#include <string>
#include <vector>

namespace ATL {

class CComTypeInfoHolder {
public:
    constexpr CComTypeInfoHolder(const GUID* iid, const GUID* libid, WORD major, WORD minor) noexcept
        : m_pguid(iid), m_plibid(libid), m_wMajor(major), m_wMinor(minor)
    {
    }
    CComTypeInfoHolder(const CComTypeInfoHolder&) = delete;
    CComTypeInfoHolder& operator=(const CComTypeInfoHolder&) = delete;
    // A holder is a static that may be destroyed before the module's end releases it: the names
    // go here and leave an empty cache behind, so that the release frees nothing twice.
    ~CComTypeInfoHolder() { std::vector<CachedName>().swap(m_names); }

    // A counted reference to the interface's type information.
    HRESULT GetTI(LCID lcid, ITypeInfo** out) noexcept;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) noexcept;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept;
    // object is the implementation of this holder's interface.
    HRESULT Invoke(IDispatch* object, DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError) noexcept;

    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;

private:
    bool loadModuleTypeLib(ITypeLib** out) const noexcept;
    struct CachedName {
        std::wstring name;
        DISPID id;
    };

    class Guard;

    HRESULT load(LCID lcid) noexcept; // with m_lock held
    void cacheNames() noexcept;       // with m_lock held
    static void release(void* holder) noexcept;

    // A slim lock needs no set-up, so holders are ready during static initialisation.
    SRWLOCK m_lock = SRWLOCK_INIT;
    ITypeInfo* m_pInfo = nullptr;
    std::vector<CachedName> m_names;
};

template <class T, const IID* piid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0,
          class tihclass = CComTypeInfoHolder>
class ATL_NO_VTABLE IDispatchImpl : public T {
public:
    using _tihclass = tihclass;

    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** out) override
    {
        return _tih.GetTypeInfo(index, lcid, out);
    }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return _tih.GetIDsOfNames(iid, names, count, lcid, ids);
    }
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override
    {
        return _tih.Invoke(static_cast<T*>(this), id, iid, lcid, flags, params, result, exception, argError);
    }

    // Constant-initialised: usable by objects made during static initialisation.
    static inline constinit tihclass _tih{piid, plibid, wMajor, wMinor};
};

} // namespace ATL
