/*
 * Converts between lists of _bstr_t and the VARIANT arrays of the property interfaces, one element
 * per text and in the same order.
 */
#include "PropertyArrays.h"

namespace CKavrel {

SAFEARRAY* toTextArray(const std::vector<_bstr_t>& texts)
{
    kcl::detail::NewVariantArray array(static_cast<long>(texts.size()));
    VARIANT* element = array.elements();
    for (const _bstr_t& text : texts) {
        V_VT(element) = VT_BSTR;
        // The element needs a BSTR of its own, since destroying the array frees its strings while
        // `texts` still frees the originals.
        V_BSTR(element) = text.copy();
        ++element;
    }
    return array.release();
}

std::vector<_bstr_t> textsOf(SAFEARRAY* array)
{
    kcl::detail::VariantArrayReader reader(array);
    std::vector<_bstr_t> texts;
    texts.reserve(static_cast<size_t>(reader.count()));
    for (long index = 0; index < reader.count(); ++index)
        texts.push_back(kcl::detail::toText(reader.at(index)));
    return texts;
}

} // namespace CKavrel
