// Interface maps: a class's table of the IIDs it answers, and QueryInterface over that table.
//
//   BEGIN_COM_MAP(CThing)
//       COM_INTERFACE_ENTRY(IThing)                  // the first row is the object's IUnknown
//       COM_INTERFACE_ENTRY2(IDispatch, IThing)      // IDispatch through IThing's branch
//       COM_INTERFACE_ENTRY(ISupportErrorInfo)
//       COM_INTERFACE_ENTRY_AGGREGATE(IID_IInner, m_inner)
//       COM_INTERFACE_ENTRY_CHAIN(CThingBase)
//   END_COM_MAP()
#pragma once

#include "atl/AtlDefines.h"

namespace ATL {

// A row with a cast answers its IID from the object itself. A row with a delegate answers its
// IID (or, without one, any IID) by asking elsewhere and returns a counted reference.
struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    IUnknown* (*cast)(void* object);
    HRESULT (*delegate)(void* object, REFIID iid, void** out);
};

template <class Class, class Interface, class Branch = Interface>
IUnknown* castToInterface(void* object) noexcept
{
    return static_cast<Interface*>(static_cast<Branch*>(static_cast<Class*>(object)));
}

inline HRESULT findInMap(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** out) noexcept;

template <class Class, class Base>
HRESULT chainToBase(void* object, REFIID iid, void** out) noexcept
{
    return findInMap(static_cast<Base*>(static_cast<Class*>(object)), Base::_GetEntries(), iid, out);
}

inline HRESULT findInMap(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** out) noexcept
{
    for (const _ATL_INTMAP_ENTRY* entry = entries; entry->cast || entry->delegate; ++entry) {
        if (entry->piid && *entry->piid != iid)
            continue;
        if (entry->cast) {
            IUnknown* itf = entry->cast(object);
            itf->AddRef();
            *out = itf;
            return S_OK;
        }
        const HRESULT hr = entry->delegate(object, iid, out);
        // A row for this very IID has the last word; a chained map may simply not know it.
        if (entry->piid || hr != E_NOINTERFACE)
            return hr;
    }
    return E_NOINTERFACE;
}

// IUnknown is the first row, so that every interface of the object gives the same identity.
inline HRESULT queryInterfaceMap(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
        IUnknown* unknown = entries[0].cast(object);
        unknown->AddRef();
        *out = unknown;
        return S_OK;
    }
    return findInMap(object, entries, iid, out);
}

} // namespace ATL

#define BEGIN_COM_MAP(x)                                                                                 \
public:                                                                                                  \
    using _ComMapClass = x;                                                                              \
    IUnknown* GetUnknown() noexcept { return _GetEntries()[0].cast(this); }                              \
    IUnknown* GetControllingUnknown() noexcept { return m_pOuterUnknown ? m_pOuterUnknown : GetUnknown(); } \
    HRESULT _InternalQueryInterface(REFIID iid, void** out) noexcept                                     \
    {                                                                                                    \
        return ::ATL::queryInterfaceMap(this, _GetEntries(), iid, out);                                  \
    }                                                                                                    \
    static const ::ATL::_ATL_INTMAP_ENTRY* _GetEntries() noexcept                                        \
    {                                                                                                    \
        static const ::ATL::_ATL_INTMAP_ENTRY entries[] = {

#define COM_INTERFACE_ENTRY_IID(iid, I) {&(iid), &::ATL::castToInterface<_ComMapClass, I>, nullptr},
#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY_IID(__uuidof(I), I)
#define COM_INTERFACE_ENTRY2_IID(iid, I, Branch) {&(iid), &::ATL::castToInterface<_ComMapClass, I, Branch>, nullptr},
#define COM_INTERFACE_ENTRY2(I, Branch) COM_INTERFACE_ENTRY2_IID(__uuidof(I), I, Branch)

// Hands the IID to an aggregated inner object held in the member punk (its IUnknown).
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                                                \
    {&(iid), nullptr, [](void* object, REFIID asked, void** out) noexcept -> HRESULT {         \
         IUnknown* inner = static_cast<_ComMapClass*>(object)->punk;                             \
         return inner ? inner->QueryInterface(asked, out) : E_NOINTERFACE;                      \
     }},

// Continues the search in the map of a base class.
#define COM_INTERFACE_ENTRY_CHAIN(Base) {nullptr, nullptr, &::ATL::chainToBase<_ComMapClass, Base>},

// The pure IUnknown declarations make the class abstract and its IUnknown calls unambiguous;
// CComObject and its kin implement them.
#define END_COM_MAP()                                               \
    {nullptr, nullptr, nullptr}};                                   \
        return entries;                                             \
    }                                                               \
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override = 0; \
    STDMETHOD_(ULONG, AddRef)() override = 0;                       \
    STDMETHOD_(ULONG, Release)() override = 0;
