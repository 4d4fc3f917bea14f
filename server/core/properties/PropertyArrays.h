// The arrays of texts that property operations take and return: one-dimensional SAFEARRAYs of
// VARIANT, lower bound 0, each element a BSTR. Failures raise _com_error.
#pragma once

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <vector>

namespace CKavrel {

// A new array owned by the caller.
SAFEARRAY* toTextArray(const std::vector<_bstr_t>& texts);

// Every element as text (E_INVALIDARG for an array that does not hold VARIANTs).
std::vector<_bstr_t> textsOf(SAFEARRAY* array);

// Calls visit(name, value) for the elements taken two by two from the first; a last element
// without a partner is left out.
template <class Visit>
void forEachPair(SAFEARRAY* pairs, Visit&& visit)
{
    kcl::detail::VariantArrayReader reader(pairs);
    for (long index = 0; index + 1 < reader.count(); index += 2)
        visit(kcl::detail::toText(reader.at(index)), kcl::detail::toText(reader.at(index + 1)));
}

} // namespace CKavrel
