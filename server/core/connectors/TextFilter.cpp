/*
 * Builds name and value filters as new arrays: both functions gather their elements in a vector,
 * and arrayOf() copies them into a SAFEARRAY that the caller owns. An incoming filter is only
 * read.
 */
#include "TextFilter.h"

#include <kcl/VariantArray.h>

#include <vector>

namespace CKavrel {
namespace {

OwnedSafeArray arrayOf(const std::vector<_variant_t>& elements)
{
    kcl::detail::NewVariantArray array(static_cast<long>(elements.size()));
    VARIANT* element = array.elements();
    for (const _variant_t& value : elements) {
        // VariantCopy duplicates the strings, so the array does not depend on the vector.
        const HRESULT hr = VariantCopy(element++, const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)));
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    return OwnedSafeArray(array.release());
}

} // namespace

OwnedSafeArray textFilter(std::initializer_list<const wchar_t*> texts)
{
    std::vector<_variant_t> elements;
    for (const wchar_t* text : texts)
        elements.emplace_back(text);
    return arrayOf(elements);
}

OwnedSafeArray filterWithPair(SAFEARRAY* filter, const wchar_t* name, const _bstr_t& value)
{
    std::vector<_variant_t> elements;
    if (filter) {
        kcl::detail::VariantArrayReader reader(filter);
        for (long index = 0; index < reader.count(); ++index)
            elements.emplace_back(reader.at(index));
    }
    // The pair goes last: a filter of four elements becomes one of six, and a null filter gives
    // two.
    elements.emplace_back(name);
    elements.emplace_back(value);
    return arrayOf(elements);
}

} // namespace CKavrel
