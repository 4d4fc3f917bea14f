// One IDispatch for several dual interfaces of a class. A dispatch identifier carries the
// 1-based position of its interface in the list in its high word and the member's own
// identifier in its low word; names are looked up in list order. Identifiers that no listed
// interface serves go to the first interface, the class's default, unchanged.
//
//   class Thing : public CMultiDispatch<Thing, IFirst, ISecond> { ... };
#pragma once

#include <atlcom.h>

namespace logger {

template <class T, class... Interfaces>
class ATL_NO_VTABLE CMultiDispatch : public Interfaces... {
public:
    // One holder per interface, in list order; T supplies them.
    //   static CComTypeInfoHolder* const* typeInfoHolders();

    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** out) override
    {
        return T::typeInfoHolders()[0]->GetTypeInfo(index, lcid, out);
    }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        HRESULT hr = DISP_E_UNKNOWNNAME;
        for (WORD position = 1; position <= kCount; ++position) {
            hr = T::typeInfoHolders()[position - 1]->GetIDsOfNames(iid, names, count, lcid, ids);
            if (SUCCEEDED(hr)) {
                ids[0] = MAKELONG(LOWORD(ids[0]), position);
                return hr;
            }
        }
        return hr;
    }
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override
    {
        IDispatch* const implementations[] = {static_cast<Interfaces*>(static_cast<T*>(this))...};
        const WORD position = HIWORD(id);
        if (position >= 1 && position <= kCount) {
            const HRESULT hr = T::typeInfoHolders()[position - 1]->Invoke(
                implementations[position - 1], LOWORD(id), iid, lcid, flags, params, result, exception, argError);
            if (hr != DISP_E_MEMBERNOTFOUND)
                return hr;
        }
        return T::typeInfoHolders()[0]->Invoke(implementations[0], id, iid, lcid, flags, params, result, exception,
                                               argError);
    }

private:
    static constexpr WORD kCount = sizeof...(Interfaces);
};

} // namespace logger
