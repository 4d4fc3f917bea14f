// The function that a late-bound call reaches, as the type library's Invoke picks it: the first
// function of the member id whose kind the call's flags name.
#pragma once

#include <oaidl.h>

namespace ATL::detail {

class FunctionDescription {
public:
    // Empty when the type information has no such function.
    FunctionDescription(ITypeInfo* info, DISPID id, WORD flags) noexcept;
    ~FunctionDescription();
    FunctionDescription(const FunctionDescription&) = delete;
    FunctionDescription& operator=(const FunctionDescription&) = delete;

    const FUNCDESC* get() const noexcept { return m_function; }
    ITypeInfo* typeInfo() const noexcept { return m_info; }

private:
    ITypeInfo* m_info;
    FUNCDESC* m_function = nullptr;
};

} // namespace ATL::detail
