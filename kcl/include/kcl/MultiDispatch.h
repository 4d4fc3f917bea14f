// One IDispatch for a class that implements several dual interfaces.
//
//   class CThing : public CComObjectRootEx<CComMultiThreadModel>,
//                  public CKavrel::CMultiDispatch<CThing, IThing, IThing2> {
//       BEGIN_MULTI_DISPATCH_MAP(CThing)
//           MULTI_DISPATCH_ENTRY(IThing, IID_IThing, LIBID_Things)
//           MULTI_DISPATCH_ENTRY(IThing2, IID_IThing2, LIBID_Things)
//       END_MULTI_DISPATCH_MAP()
//   };
//
// The high 16 bits of a DISPID name the interface (its 1-based position in the map), the low
// 16 bits the member within it. Names and DISPIDs that no entry serves go to the class's
// fallbacks, DispatchNameFallback and DispatchInvokeFallback, which a class may hide with its
// own (the defaults answer DISP_E_UNKNOWNNAME and DISP_E_MEMBERNOTFOUND).
#pragma once

#include <atlcom.h>

namespace CKavrel {

struct MultiDispatchEntry {
    ATL::CComTypeInfoHolder* typeInfo; // null ends the map
    DWORD dispidOffset;                // entry n (from 1) gets n << 16 on first use
    IDispatch* (*dispatchOf)(void* object);
};

template <class T, class I>
IDispatch* multiDispatchInterface(void* object) noexcept
{
    return static_cast<I*>(static_cast<T*>(object));
}

template <class T, class... Interfaces>
class ATL_NO_VTABLE CMultiDispatch : public Interfaces... {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    // The type information of the first interface.
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** out) override
    {
        return entries()[0].typeInfo->GetTypeInfo(index, lcid, out);
    }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        for (MultiDispatchEntry* entry = entries(); entry->typeInfo; ++entry) {
            if (SUCCEEDED(entry->typeInfo->GetIDsOfNames(iid, names, count, lcid, ids))) {
                if (count > 0)
                    ids[0] |= static_cast<DISPID>(entry->dispidOffset);
                return S_OK;
            }
        }
        return static_cast<T*>(this)->DispatchNameFallback(iid, names, count, lcid, ids);
    }
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override
    {
        const DWORD interfaceBits = static_cast<DWORD>(id) & 0xFFFF0000u;
        const DISPID member = static_cast<DISPID>(static_cast<DWORD>(id) & 0xFFFFu);
        for (MultiDispatchEntry* entry = entries(); entry->typeInfo; ++entry) {
            if (entry->dispidOffset != interfaceBits)
                continue;
            const HRESULT hr = entry->typeInfo->Invoke(entry->dispatchOf(static_cast<T*>(this)), member, iid, lcid,
                                                       flags, params, result, exception, argError);
            if (hr != DISP_E_MEMBERNOTFOUND)
                return hr;
        }
        return static_cast<T*>(this)->DispatchInvokeFallback(id, iid, lcid, flags, params, result, exception,
                                                             argError);
    }

    HRESULT DispatchNameFallback(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept { return DISP_E_UNKNOWNNAME; }
    HRESULT DispatchInvokeFallback(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    static MultiDispatchEntry* entries() noexcept
    {
        static MultiDispatchEntry* const table = numbered(T::_GetMultiDispatchEntries());
        return table;
    }
    static MultiDispatchEntry* numbered(MultiDispatchEntry* table) noexcept
    {
        DWORD position = 0;
        for (MultiDispatchEntry* entry = table; entry->typeInfo; ++entry)
            entry->dispidOffset = ++position << 16;
        return table;
    }
};

} // namespace CKavrel

#define BEGIN_MULTI_DISPATCH_MAP(x)                                        \
public:                                                                    \
    static ::CKavrel::MultiDispatchEntry* _GetMultiDispatchEntries() noexcept \
    {                                                                      \
        using _MultiDispatchClass = x;                                     \
        static ::CKavrel::MultiDispatchEntry entries[] = {

// The interface's type information is the holder that IDispatchImpl keeps for it.
#define MULTI_DISPATCH_ENTRY(I, iid, libid)                                  \
    {&::ATL::IDispatchImpl<I, &(iid), &(libid)>::_tih, 0,                    \
     &::CKavrel::multiDispatchInterface<_MultiDispatchClass, I>},

#define END_MULTI_DISPATCH_MAP() \
    {nullptr, 0, nullptr}};      \
        return entries;          \
    }
