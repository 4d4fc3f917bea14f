/*
 * Queries the chip database for objects of one type, either over the whole database or among the
 * features of one component. Whole-database queries run through objectsOfType, which builds a type
 * filter and unpacks the returned array. The two component queries read the uids in "Features"
 * first; one lets the database pick the connectors among them, the other matches the uids against
 * a list the caller already holds, which saves a database object per call.
 */
#include "KavrelUtil/DatabaseQueries.h"

#include "ComCalls.h"
#include "KavrelUtil/ObjectModel.h"
#include "KavrelUtil/Properties.h"

#include <set>
#include <string>

namespace KavrelUtil {
namespace {

using detail::check;
using detail::require;
using detail::SafeArrayHolder;

const _bstr_t kObjectType(L"ObjectType");
const _bstr_t kElectronicComponent(L"ElectronicComponent");
const _bstr_t kConnector(L"Connector");
const _bstr_t kFeatures(L"Features");

// Turns the null that GetDatabaseManager gives on failure into _com_error E_POINTER.
IKV_DatabasePtr requireDatabase()
{
    IKV_DatabasePtr database = GetDatabaseManager();
    require(database);
    return database;
}

SafeArrayHolder typeFilter(const _bstr_t& objectType)
{
    return SafeArrayHolder(CreateProperties({kObjectType, objectType}));
}

DatabaseObjects objectsOf(SAFEARRAY* array)
{
    return detail::objectsOf<IKV_DatabaseObjectPtr>(array);
}

DatabaseObjects objectsOfType(const _bstr_t& objectType)
{
    const IKV_DatabasePtr database = requireDatabase();
    const SafeArrayHolder filter = typeFilter(objectType);
    SAFEARRAY* found = nullptr;
    check(database->GetObjects(filter.get(), &found), database, IID_IKV_Database);
    return objectsOf(found);
}

bool hasFeatures(IKV_DatabaseObject* component)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(component->HasCollection(kFeatures, &present), component, IID_IKV_DatabaseObject);
    return present == VARIANT_TRUE;
}

SafeArrayHolder featureUids(IKV_DatabaseObject* component)
{
    SAFEARRAY* uids = nullptr;
    check(component->GetCollection(kFeatures, &uids), component, IID_IKV_DatabaseObject);
    return SafeArrayHolder(uids);
}

std::wstring uidOf(IKV_DatabaseObject* object)
{
    BSTR uid = nullptr;
    check(object->get_Uid(&uid), object, IID_IKV_DatabaseObject);
    const _bstr_t held = detail::adopt(uid);
    // An empty _bstr_t may hold a null pointer, from which a std::wstring must not be built.
    return held.length() ? std::wstring(static_cast<const wchar_t*>(held), held.length()) : std::wstring();
}

// The set makes each later lookup logarithmic and drops repeated uids; texts compare by exact
// case.
std::set<std::wstring> textsOf(SAFEARRAY* array)
{
    const kcl::detail::VariantArrayReader reader(array);
    std::set<std::wstring> texts;
    for (long i = 0; i < reader.count(); ++i) {
        const _bstr_t text = kcl::detail::toText(reader.at(i));
        texts.emplace(text.length() ? static_cast<const wchar_t*>(text) : L"");
    }
    return texts;
}

} // namespace

void GetPreloadedElectronicComponentObjects(DatabaseObjects& out)
{
    // The assignment comes after the whole query, so a failure leaves the caller's list as it was.
    out = objectsOfType(kElectronicComponent);
}

void GetAllConnectors(DatabaseObjects& out)
{
    out.clear();
    out = objectsOfType(kConnector);
}

void GetComponentPreloadedConnectors(const IKV_DatabaseObjectPtr& component, DatabaseObjects& out)
{
    out.clear();
    IKV_DatabaseObject* description = require(component);
    // Returns before the database is created, so a component without features needs none.
    if (!hasFeatures(description))
        return;
    const SafeArrayHolder uids = featureUids(description);
    const IKV_DatabasePtr database = requireDatabase();
    const SafeArrayHolder filter = typeFilter(kConnector);
    SAFEARRAY* found = nullptr;
    // The uids limit the search and the filter keeps the connectors: features connB, cache and
    // connA lose cache, whose "ObjectType" is not "Connector".
    check(database->FindObjectsAmong(uids.get(), filter.get(), &found), database, IID_IKV_Database);
    out = objectsOf(found);
}

void GetComponentPreloadedConnectors(const IKV_DatabaseObjectPtr& component, const DatabaseObjects& allConnectors,
                                     DatabaseObjects& out)
{
    // `out` must not be the same vector as `allConnectors`, which would be emptied here before it
    // is read.
    out.clear();
    IKV_DatabaseObject* description = require(component);
    if (!hasFeatures(description))
        return;
    const SafeArrayHolder uids = featureUids(description);
    const std::set<std::wstring> members = textsOf(uids.get());
    // Collected apart from `out`, which therefore stays empty when reading a uid fails or an entry
    // is null.
    DatabaseObjects connectors;
    for (const IKV_DatabaseObjectPtr& connector : allConnectors)
        if (members.count(uidOf(require(connector))))
            connectors.push_back(connector);
    out = connectors;
}

} // namespace KavrelUtil
