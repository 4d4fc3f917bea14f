/*
 * Wraps the COM calls of the chip database and the object model so that callers get smart
 * pointers, strings and vectors instead of raw results. Each raw array, string or interface
 * pointer that a call hands out goes straight into an owner, which releases it even when a later
 * step throws. Most failures are raised through check and require, while the accessor lookup and
 * createSettings report theirs as null.
 */
#include "ListingCalls.h"

#include <KavrelUtil/Properties.h>
#include <kcl/VariantArray.h>

#include <memory>

namespace RegisterTable {

namespace {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

template <class Pointer>
auto* require(const Pointer& pointer)
{
    if (!pointer)
        _com_issue_error(E_POINTER);
    return pointer.GetInterfacePtr();
}

void check(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

// Takes over the array and destroys it on return. The smart pointers hold references of their own,
// so the objects outlive it.
DatabaseObjects objectsOf(SAFEARRAY* array)
{
    const SafeArrayHolder held(array);
    DatabaseObjects objects;
    if (!array)
        return objects;
    const kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& member = reader.at(i);
        // VT_DISPATCH can be read through V_UNKNOWN because IDispatch derives from IUnknown and
        // both share the variant's storage.
        const bool isObject = V_VT(&member) == VT_UNKNOWN || V_VT(&member) == VT_DISPATCH;
        // A member that is null or no object becomes a null entry, so positions and count match
        // the array. Callers must expect nulls: passing one to hasCollection raises E_POINTER.
        objects.emplace_back(isObject && V_UNKNOWN(&member) ? IKV_DatabaseObjectPtr(V_UNKNOWN(&member))
                                                            : IKV_DatabaseObjectPtr());
    }
    return objects;
}

} // namespace

bool hasCollection(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasCollection(_bstr_t(name), &present), object, IID_IKV_DatabaseObject);
    return present != VARIANT_FALSE;
}

DatabaseObjects collectionObjects(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    SAFEARRAY* members = nullptr;
    check(require(object)->GetCollectionObjects(_bstr_t(name), &members), object, IID_IKV_DatabaseObject);
    return objectsOf(members);
}

std::string databaseProperty(const IKV_DatabaseObjectPtr& object, const wchar_t* name, bool& present)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    check(require(object)->HasProperty(_bstr_t(name), &has), object, IID_IKV_DatabaseObject);
    // Set before the value is fetched, so the caller can tell a missing property from one whose
    // text is empty; both return an empty string.
    present = has != VARIANT_FALSE;
    if (!present)
        return {};
    BSTR value = nullptr;
    check(object->GetProperty(_bstr_t(name), &value), object, IID_IKV_DatabaseObject);
    const _bstr_t text(value, false);
    return text.length() ? std::string(static_cast<const char*>(text)) : std::string();
}

DatabaseObjects findObjects(const IKV_DatabasePtr& database, const std::vector<_bstr_t>& filter)
{
    // The holder keeps the criteria alive during the search and destroys them afterwards; get()
    // lends the array without giving it away.
    const SafeArrayHolder criteria(KavrelUtil::CreateProperties(filter));
    SAFEARRAY* found = nullptr;
    check(require(database)->FindObjects(criteria.get(), &found), database, IID_IKV_Database);
    return objectsOf(found);
}

IKV_DatabaseObjectPtr chipObjectOf(const IKV_DatabasePtr& database, const IKV_ElectronicComponentPtr& component)
{
    const _bstr_t uid = KavrelUtil::GetProperty(IKV_PropertiesPtr(component), "DBObjectUID");
    // A failed check raises here, so GetObject is reached only with a uid that the database
    // accepted.
    check(require(database)->CheckObject(uid), database, IID_IKV_Database);
    IKV_DatabaseObject* chip = nullptr;
    check(database->GetObject(uid, &chip), database, IID_IKV_Database);
    // The returned pointer already carries a reference for the caller. False adopts it without
    // adding another, which would never be released.
    return IKV_DatabaseObjectPtr(chip, false);
}

IKV_RegisterAccessorPtr registerAccessorOf(const IKV_ElectronicComponentPtr& component)
{
    const SafeArrayHolder filter(KavrelUtil::CreateProperties({"FeatureType", "RegisterAccessor"}));
    IKV_ElectronicComponentFeature* feature = nullptr;
    // Only a failed or empty search gives null. A null component still raises E_POINTER, because
    // require throws before FindFeature is called.
    if (FAILED(require(component)->FindFeature(filter.get(), &feature)) || !feature)
        return {};
    // Adopts the feature's reference. The next line asks the feature for the accessor interface,
    // which holds its own reference once this one is released.
    const IKV_ElectronicComponentFeaturePtr held(feature, false);
    return IKV_RegisterAccessorPtr(held);
}

IKV_SettingsPtr createSettings()
{
    CLSID classId;
    // An unregistered ProgID or a failed creation gives null and raises nothing. Callers have to
    // test the result, since readColumns and storeColumns raise E_POINTER for null settings. COM
    // must be initialised on the calling thread, or the creation fails.
    if (FAILED(CLSIDFromProgID(L"CKavrelHelper7.Settings", &classId)))
        return {};
    IKV_Settings* settings = nullptr;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_Settings, reinterpret_cast<void**>(&settings))))
        return {};
    return IKV_SettingsPtr(settings, false);
}

} // namespace RegisterTable
