/*
 * Prepares the arguments of a late-bound call in its constructor: convertAll pairs each parameter
 * with an argument, targetOf works out the type it needs from the type information, and convert or
 * convertObject puts the result in a slot from ownedSlot. The caller's array is not written; it is
 * copied shallowly at the first conversion, and m_owned marks the slots whose values the
 * destructor must clear. The first failure is recorded by fail, which returns false to end the
 * walk.
 */
#include "ConvertedArguments.h"

namespace ATL::detail {
namespace {

// Types that serve as conversion targets as they stand; for anything else targetOf looks further
// or leaves the argument alone.
bool isSimple(VARTYPE type) noexcept
{
    switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_DECIMAL:
    case VT_BSTR: case VT_BOOL: case VT_ERROR: case VT_UNKNOWN: case VT_DISPATCH:
        return true;
    default:
        return false;
    }
}

// A by-value argument that the callee gets as it is given.
bool isInOnly(const ELEMDESC& parameter) noexcept
{
    return (parameter.paramdesc.wParamFlags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) == 0;
}

// What a script passes for an optional argument it leaves out.
bool isMissing(const VARIANTARG& argument) noexcept
{
    return V_VT(&argument) == VT_ERROR && V_ERROR(&argument) == DISP_E_PARAMNOTFOUND;
}

// The object is borrowed: no reference is added. One level of VARIANT reference is followed, so a
// script variable holding an object is found too.
IUnknown* objectOf(const VARIANTARG& value) noexcept
{
    const VARIANTARG* held = &value;
    if (V_VT(held) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(held))
        held = V_VARIANTREF(held);
    switch (V_VT(held)) {
    case VT_UNKNOWN: case VT_DISPATCH:
        return V_UNKNOWN(held);
    case VT_BYREF | VT_UNKNOWN: case VT_BYREF | VT_DISPATCH:
        return V_UNKNOWNREF(held) ? *V_UNKNOWNREF(held) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

ConvertedArguments::ConvertedArguments(ITypeInfo* info, const FUNCDESC* function, DISPPARAMS* params) noexcept
    : m_params(params)
{
    if (!info || !function || !params || !params->rgvarg || params->cArgs == 0)
        return;
    try {
        convertAll(info, *function);
    } catch (...) {
        // The vectors may throw; the constructor must not, so this becomes a failed call.
        fail(E_OUTOFMEMORY, 0);
    }
    // This also happens after a failure, so failure() must be checked before params() is used.
    if (!m_converted.empty()) {
        m_copy = *m_params;
        m_copy.rgvarg = m_converted.data();
    }
}

ConvertedArguments::~ConvertedArguments()
{
    // Counts by m_owned, which is still empty if its allocation failed after that of m_converted.
    for (size_t position = 0; position < m_owned.size(); ++position)
        if (m_owned[position])
            VariantClear(&m_converted[position]);
}

// The parameters in their order, each with its argument as Invoke pairs them: a named one, or
// the next positional one (they come last to first).
void ConvertedArguments::convertAll(ITypeInfo* info, const FUNCDESC& function)
{
    UINT positional = 0;
    const UINT named = m_params->cNamedArgs;
    for (SHORT parameter = 0; parameter < function.cParams; ++parameter) {
        const ELEMDESC& description = function.lprgelemdescParam[parameter];
        if (description.paramdesc.wParamFlags & PARAMFLAG_FLCID)
            continue;
        // cArgs stands for no argument found.
        UINT position = m_params->cArgs;
        for (UINT j = 0; j < named && m_params->rgdispidNamedArgs; ++j) {
            const DISPID id = m_params->rgdispidNamedArgs[j];
            // A property put names its new value DISPID_PROPERTYPUT, which belongs to the last
            // parameter.
            if (id == parameter || (id == DISPID_PROPERTYPUT && parameter == function.cParams - 1))
                position = j;
        }
        // With three arguments of which one is named, the positional ones are taken from index 2
        // and then 1; index 0 is the named one.
        if (position == m_params->cArgs && positional + named < m_params->cArgs)
            position = m_params->cArgs - 1 - positional++;
        // Tested only now, after the position is used up: an argument skipped earlier would shift
        // the later positional ones.
        if (position == m_params->cArgs || !isInOnly(description) || isMissing(m_params->rgvarg[position]))
            continue;
        const Target target = targetOf(info, description.tdesc);
        if (target.type != VT_EMPTY && !convert(target, position))
            return;
    }
}

ConvertedArguments::Target ConvertedArguments::targetOf(ITypeInfo* info, const TYPEDESC& type) noexcept
{
    if (isSimple(type.vt))
        return {type.vt};
    if (type.vt == VT_USERDEFINED)
        return referencedTarget(info, type.hreftype, false);
    if (type.vt == VT_PTR && type.lptdesc && type.lptdesc->vt == VT_USERDEFINED)
        return referencedTarget(info, type.lptdesc->hreftype, true);
    return {};
}

// An enumeration (a long) or, through a pointer, an interface; an alias stands for its type.
ConvertedArguments::Target ConvertedArguments::referencedTarget(ITypeInfo* info, HREFTYPE reference,
                                                                bool pointer) noexcept
{
    ITypeInfo* referenced = nullptr;
    if (FAILED(info->GetRefTypeInfo(reference, &referenced)))
        return {};
    Target target;
    TYPEATTR* attributes = nullptr;
    if (SUCCEEDED(referenced->GetTypeAttr(&attributes))) {
        switch (attributes->typekind) {
        case TKIND_ENUM:
            if (!pointer)
                target.type = VT_I4;
            break;
        case TKIND_ALIAS:
            // The alias's type is relative to the type information that holds it, hence referenced
            // and not info.
            if (!pointer)
                target = targetOf(referenced, attributes->tdescAlias);
            break;
        case TKIND_INTERFACE:
        case TKIND_DISPATCH:
            if (pointer) {
                const bool dispatchable =
                    attributes->typekind == TKIND_DISPATCH || (attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE);
                target = {static_cast<VARTYPE>(dispatchable ? VT_DISPATCH : VT_UNKNOWN), true, attributes->guid};
            }
            break;
        default:
            break;
        }
        // Comes after the switch, as tdescAlias and guid lie in the attributes.
        referenced->ReleaseTypeAttr(attributes);
    }
    referenced->Release();
    return target;
}

// The first use copies all the arguments, so those that need no conversion still reach the callee.
VARIANTARG& ConvertedArguments::ownedSlot(UINT position)
{
    if (m_converted.empty()) {
        m_converted.assign(m_params->rgvarg, m_params->rgvarg + m_params->cArgs);
        m_owned.assign(m_params->cArgs, false);
    }
    if (m_owned[position])
        VariantClear(&m_converted[position]);
    // Reset without clearing: the shallow copy's value still belongs to the caller.
    VariantInit(&m_converted[position]);
    m_owned[position] = true;
    return m_converted[position];
}

bool ConvertedArguments::convert(const Target& target, UINT position)
{
    if (target.isInterface)
        return convertObject(target, position);
    VARIANTARG& given = m_params->rgvarg[position];
    if (V_VT(&given) == target.type)
        return true;
    VARIANTARG& slot = ownedSlot(position);
    // Reads the caller's original, since the slot has just been emptied.
    const HRESULT converted = VariantChangeType(&slot, &given, 0, target.type);
    return SUCCEEDED(converted) || fail(converted, position);
}

// The object given (also by reference, or as a value that converts to one), asked for the
// parameter's interface, which then is the argument. No object at all is passed on as it is.
bool ConvertedArguments::convertObject(const Target& target, UINT position)
{
    VARIANTARG& given = m_params->rgvarg[position];
    IUnknown* object = objectOf(given);
    VARIANT made;
    VariantInit(&made);
    // A value of the target's own type, an empty one or a null one needs no conversion; without an
    // object it goes on unchanged below.
    if (!object && V_VT(&given) != target.type && V_VT(&given) != VT_EMPTY && V_VT(&given) != VT_NULL) {
        const HRESULT converted = VariantChangeType(&made, &given, 0, target.type);
        if (FAILED(converted))
            return fail(converted, position);
        object = V_UNKNOWN(&made);
    }
    if (!object)
        return true;
    IUnknown* asked = nullptr;
    const HRESULT found = object->QueryInterface(target.iid, reinterpret_cast<void**>(&asked));
    // Releases a converted object only after the query; asked holds its own reference.
    VariantClear(&made);
    if (FAILED(found))
        return fail(found, position);
    VARIANTARG& slot = ownedSlot(position);
    V_VT(&slot) = target.type;
    // Both object types share one pointer's place in the union, so this also fills a VT_DISPATCH
    // slot.
    V_UNKNOWN(&slot) = asked;
    return true;
}

bool ConvertedArguments::fail(HRESULT failure, UINT position) noexcept
{
    m_failure = failure;
    m_failedPosition = position;
    return false;
}

} // namespace ATL::detail
