// Property filters and the named text properties of any object of the object model. A null
// object gives _com_error E_POINTER; the object's own failures pass through as _com_error.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <CKavrel7Pointers.h>

#include <vector>

namespace KavrelUtil {

// A filter: a one-dimensional array of VT_BSTR variants, one per text, read in (name, value)
// pairs; the caller destroys it. An odd count throws KavrelUtilError.
KAVRELUTIL_API SAFEARRAY* CreateProperties(const std::vector<_bstr_t>& list);

KAVRELUTIL_API _bstr_t GetProperty(IKV_PropertiesPtr properties, const _bstr_t& name);
// The value, or `defaultValue` when the object has no such property.
KAVRELUTIL_API _bstr_t GetProperty(IKV_PropertiesPtr properties, const _bstr_t& name,
                                   const _bstr_t& defaultValue);
KAVRELUTIL_API bool HasProperty(IKV_PropertiesPtr properties, const _bstr_t& name);
// Adds or replaces; the object may refuse (a read-only property).
KAVRELUTIL_API void SetProperty(IKV_PropertiesPtr properties, const _bstr_t& name, const _bstr_t& value);
// Nothing when the object has no such property.
KAVRELUTIL_API void RemoveProperty(IKV_PropertiesPtr properties, const _bstr_t& name);

} // namespace KavrelUtil
