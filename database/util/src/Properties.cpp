/*
 * Reads, writes and filters text properties through IKV_Properties. The public functions check the
 * object for null once with require and then use has and valueOf, which work on the raw pointer.
 * Arguments of other interface pointer types are converted by a query, so an object without
 * IKV_Properties also ends as E_POINTER.
 */
#include "KavrelUtil/Properties.h"

#include "ComCalls.h"
#include "KavrelUtil/KavrelUtilError.h"

namespace KavrelUtil {
namespace {

using detail::check;
using detail::require;

// A copy of the text; a null text stays null.
BSTR copied(const _bstr_t& text)
{
    // Tested before copying, because a null copy below is taken to mean that memory ran out.
    if (!static_cast<const wchar_t*>(text))
        return nullptr;
    BSTR copy = text.copy();
    if (!copy)
        _com_issue_error(E_OUTOFMEMORY);
    return copy;
}

bool has(IKV_Properties* properties, const _bstr_t& name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(properties->HasProperty(name, &present), properties, IID_IKV_Properties);
    return present == VARIANT_TRUE;
}

_bstr_t valueOf(IKV_Properties* properties, const _bstr_t& name)
{
    BSTR value = nullptr;
    check(properties->GetProperty(name, &value), properties, IID_IKV_Properties);
    return detail::adopt(value);
}

} // namespace

SAFEARRAY* CreateProperties(const std::vector<_bstr_t>& list)
{
    // Zero is even, so an empty list passes and gives an empty array.
    if (list.size() % 2 != 0)
        throw KavrelUtilError::invalidPropertiesSize();
    kcl::detail::NewVariantArray array(static_cast<long>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        VARIANT& element = array.elements()[i];
        V_VT(&element) = VT_BSTR;
        V_BSTR(&element) = copied(list[i]);
    }
    // Ownership passes to the caller only now that every element is filled.
    return array.release();
}

_bstr_t GetProperty(IKV_PropertiesPtr properties, const _bstr_t& name)
{
    return valueOf(require(properties), name);
}

_bstr_t GetProperty(IKV_PropertiesPtr properties, const _bstr_t& name, const _bstr_t& defaultValue)
{
    IKV_Properties* object = require(properties);
    // The default stands in for a missing property only; a failure of either call still raises.
    return has(object, name) ? valueOf(object, name) : defaultValue;
}

bool HasProperty(IKV_PropertiesPtr properties, const _bstr_t& name)
{
    return has(require(properties), name);
}

void SetProperty(IKV_PropertiesPtr properties, const _bstr_t& name, const _bstr_t& value)
{
    IKV_Properties* object = require(properties);
    check(object->SetProperty(name, value), object, IID_IKV_Properties);
}

void RemoveProperty(IKV_PropertiesPtr properties, const _bstr_t& name)
{
    IKV_Properties* object = require(properties);
    // Asked first, so that removing a missing property does not reach the object and cannot fail
    // there.
    if (has(object, name))
        check(object->RemoveProperty(name), object, IID_IKV_Properties);
}

} // namespace KavrelUtil
