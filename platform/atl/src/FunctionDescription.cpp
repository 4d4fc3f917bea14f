/*
 * Looks through the functions of a type by index, gives back each description that does not match
 * and keeps the first that does until destruction.
 */
#include "FunctionDescription.h"

namespace ATL::detail {

FunctionDescription::FunctionDescription(ITypeInfo* info, DISPID id, WORD flags) noexcept : m_info(info)
{
    TYPEATTR* attributes = nullptr;
    if (!info || FAILED(info->GetTypeAttr(&attributes)))
        return;
    const UINT count = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT index = 0; index < count; ++index) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(index, &function)))
            continue;
        if (function->memid == id && (function->invkind & flags) != 0) {
            m_function = function;
            return;
        }
        info->ReleaseFuncDesc(function);
    }
}

FunctionDescription::~FunctionDescription()
{
    // The description goes back to the type information that made it; no reference is taken on
    // that here, so it must outlive this object.
    if (m_function)
        m_info->ReleaseFuncDesc(m_function);
}

} // namespace ATL::detail
