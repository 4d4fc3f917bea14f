// Property filters as the object model's searches take them: one-dimensional SAFEARRAYs of
// VARIANT holding alternating names and values as BSTRs.
#pragma once

#include <kcl/VariantArray.h>

#include <initializer_list>
#include <memory>

namespace CKavrel {

using OwnedSafeArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// A new filter of these texts, in order.
OwnedSafeArray textFilter(std::initializer_list<const wchar_t*> texts);
// A copy of `filter` (null: empty; it must be an array of VARIANT) followed by `name`, `value`.
OwnedSafeArray filterWithPair(SAFEARRAY* filter, const wchar_t* name, const _bstr_t& value);

} // namespace CKavrel
