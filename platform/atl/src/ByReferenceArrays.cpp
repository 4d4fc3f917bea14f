/*
 * Turns arguments that reach an array through a VARIANT reference into direct array references,
 * where the function's description declares a pointer to SAFEARRAY. The constructor scans first,
 * so calls without such arguments allocate nothing. Otherwise adapt edits a copy, leaving the
 * caller's argument list unchanged.
 */
#include "ByReferenceArrays.h"

namespace ATL::detail {
namespace {

bool holdsArray(const VARIANTARG& argument) noexcept
{
    if (V_VT(&argument) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(&argument))
        return false;
    return (V_VT(V_VARIANTREF(&argument)) & VT_ARRAY) != 0;
}

bool isArrayReference(const TYPEDESC& type) noexcept
{
    return type.vt == VT_PTR && type.lptdesc && type.lptdesc->vt == VT_SAFEARRAY;
}

// The referenced array as a by-reference argument of its own type.
VARIANTARG arrayReference(const VARIANTARG& argument) noexcept
{
    VARIANT* held = V_VARIANTREF(&argument);
    // The held value is already an array reference, so its pointer is passed on as is.
    if (V_VT(held) & VT_BYREF)
        return *held;
    VARIANTARG reference;
    V_VT(&reference) = static_cast<VARTYPE>(VT_BYREF | V_VT(held));
    // Points into the caller's VARIANT, so an array the callee replaces shows up there.
    V_ARRAYREF(&reference) = &V_ARRAY(held);
    return reference;
}

} // namespace

ByReferenceArrays::ByReferenceArrays(const FUNCDESC* function, DISPPARAMS* params) noexcept : m_params(params)
{
    if (!function || !params || !params->rgvarg)
        return;
    bool anyArray = false;
    for (UINT position = 0; position < params->cArgs; ++position)
        anyArray = anyArray || holdsArray(params->rgvarg[position]);
    if (anyArray)
        adapt(*function);
}

void ByReferenceArrays::adapt(const FUNCDESC& function) noexcept
{
    try {
        // A shallow copy: the vector frees no arrays or strings, which stay the caller's.
        std::vector<VARIANTARG> arguments(m_params->rgvarg, m_params->rgvarg + m_params->cArgs);
        bool changed = false;
        for (UINT position = 0; position < m_params->cArgs; ++position) {
            // Named arguments come first; the positional ones follow in reverse order.
            const LONG parameter = position < m_params->cNamedArgs
                                       ? m_params->rgdispidNamedArgs[position]
                                       : static_cast<LONG>(m_params->cArgs - 1 - position);
            // With three positional arguments, position 0 is parameter 2. Negative ids such as
            // DISPID_PROPERTYPUT index no parameter.
            if (parameter < 0 || parameter >= function.cParams || !holdsArray(arguments[position]))
                continue;
            if (!isArrayReference(function.lprgelemdescParam[parameter].tdesc))
                continue;
            arguments[position] = arrayReference(arguments[position]);
            changed = true;
        }
        if (!changed)
            return;
        m_adapted = std::move(arguments);
        m_copy = *m_params;
        // m_copy borrows m_adapted's storage, so both must live through the call.
        m_copy.rgvarg = m_adapted.data();
    } catch (...) {
        m_adapted.clear(); // out of memory: the call goes on with the caller's arguments
    }
}

} // namespace ATL::detail
