// Script hosts pass a variable as a by-reference VARIANT (VT_BYREF | VT_VARIANT). For a
// parameter declared as a by-reference array (SAFEARRAY(...)*), the type library's Invoke on
// Wine takes only VT_BYREF | VT_ARRAY | ... and answers DISP_E_TYPEMISMATCH: such an argument
// holding an array is handed on as a reference to that array instead, so the callee still
// writes back into the caller's variable.
#pragma once

#include <oaidl.h>

#include <vector>

namespace ATL::detail {

class ByReferenceArrays {
public:
    // Adapts the arguments of the called `function` (may be null), where needed; `params` is
    // kept and must outlive the object.
    ByReferenceArrays(const FUNCDESC* function, DISPPARAMS* params) noexcept;
    ByReferenceArrays(const ByReferenceArrays&) = delete;
    ByReferenceArrays& operator=(const ByReferenceArrays&) = delete;

    // The parameters to call with: the caller's, or a copy with the array references.
    DISPPARAMS* params() noexcept { return m_adapted.empty() ? m_params : &m_copy; }

private:
    void adapt(const FUNCDESC& function) noexcept;

    DISPPARAMS* m_params;
    DISPPARAMS m_copy{};
    std::vector<VARIANTARG> m_adapted; // shallow copies: they own nothing
};

} // namespace ATL::detail
