// Helpers of the KavrelUtil tests: texts of _bstr_t values and the _com_error of a call.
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

} // namespace utiltest
