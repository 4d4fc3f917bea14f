/*
 * Reads named collections of a database object, turning failed calls into exceptions.
 */
#include "model/ComCalls.h"

namespace KavrelCtrls::detail {

bool hasCollection(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasCollection(_bstr_t(name), &present), object, IID_IKV_DatabaseObject);
    return present == VARIANT_TRUE;
}

std::vector<IKV_DatabaseObjectPtr> collectionObjects(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    SAFEARRAY* members = nullptr;
    check(require(object)->GetCollectionObjects(_bstr_t(name), &members), object, IID_IKV_DatabaseObject);
    // Takes ownership before anything below can throw, so the array is destroyed on every way out.
    // The reader works on the same array.
    const SafeArrayHolder held(members);
    const kcl::detail::VariantArrayReader reader(members);
    std::vector<IKV_DatabaseObjectPtr> objects;
    objects.reserve(reader.count());
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& member = reader.at(i);
        IKV_DatabaseObjectPtr found;
        // Both pointer kinds share one place in the VARIANT's union, so V_UNKNOWN reads either.
        if ((V_VT(&member) == VT_DISPATCH || V_VT(&member) == VT_UNKNOWN) && V_UNKNOWN(&member))
            V_UNKNOWN(&member)->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&found));
        // Pushed even when null, so that positions still match the collection.
        objects.push_back(found);
    }
    return objects;
}

} // namespace KavrelCtrls::detail
