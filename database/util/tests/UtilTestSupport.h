// Helpers of the KavrelUtil tests: texts of _bstr_t values, the _com_error of a call, and
// the IDispatch of the stand-ins, which nobody calls by name.
#pragma once

#include <comdef.h>

#include <optional>
#include <string>

namespace utiltest {

inline std::wstring text(const _bstr_t& value)
{
    return value.length() ? static_cast<const wchar_t*>(value) : L"";
}

// The _com_error that the call raised; none when it returned.
template <class Call>
std::optional<_com_error> comErrorOf(Call&& call)
{
    try {
        call();
    } catch (const _com_error& error) {
        return error;
    }
    return std::nullopt;
}

inline HRESULT codeOf(const std::optional<_com_error>& error)
{
    return error ? error->Error() : S_OK;
}

template <class Interface>
class NoDispatch : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

} // namespace utiltest
