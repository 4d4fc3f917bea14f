/*
 * Serves register lookups from multimaps filled from the chip's "Registers" collection. Connect
 * loads them under featureLock when all are empty, and Disconnect only changes the connected
 * state, so a later Connect reuses what was loaded. Each register is stored by name and also by
 * address, as a number if the address parses and as text otherwise. Lookups take the same lock and
 * hand out new arrays with their own references.
 */
#include "RegisterCacheImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "RegisterObjects.h"

#include <KavrelUtil/ObjectModel.h>
#include <boost/lexical_cast.hpp>
#include <kcl/VariantArray.h>

#include <memory>
#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_RegisterCache;

// Only a failed lexical cast means "not a number"; other exceptions pass through to the caller. A
// null BSTR is parsed as empty text.
bool parsesAsNumber(BSTR text, long& value)
{
    try {
        value = parseSigned(text ? text : L"");
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

SAFEARRAY* objectArray(const std::vector<IKV_DatabaseObjectPtr>& objects)
{
    kcl::detail::NewVariantArray array(static_cast<long>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_DISPATCH;
        // The temporary smart pointer adds a reference and Detach hands it to the VARIANT.
        // Destroying the array therefore releases that reference and not the cache's own.
        V_DISPATCH(&array.elements()[i]) = IKV_DatabaseObjectPtr(objects[i]).Detach();
    }
    return array.release();
}

} // namespace

void RegisterCacheImp::clear()
{
    m_byName.clear();
    m_byAddress.clear();
    m_byAddressText.clear();
}

STDMETHODIMP RegisterCacheImp::Connect()
{
    return comOperation(kSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        try {
            connectUnderLock();
        } catch (...) {
            lock.unlock();
            // A failed Connect ends disconnected, even if the cache was connected before the call.
            setConnected(false);
            throw;
        }
    });
}

// The caller must hold featureLock, since the maps are tested, cleared and filled here.
void RegisterCacheImp::connectUnderLock()
{
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        _com_issue_error(E_POINTER);
    SAFEARRAY* features = nullptr;
    chain::check(owner->GetFeatures(&features), owner, IID_IKV_ElectronicComponent);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(features);
    bool anyConnected = false;
    {
        const kcl::detail::VariantArrayReader list(features);
        for (long i = 0; i < list.count() && !anyConnected; ++i) {
            const VARIANT& element = list.at(i);
            IKV_ElectronicComponentFeaturePtr feature;
            // VT_DISPATCH and VT_UNKNOWN elements keep their pointer in the same union slot, and
            // IDispatch derives from IUnknown, so V_UNKNOWN reads either. Other elements are
            // passed over, and one connected feature is enough.
            if ((V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) && V_UNKNOWN(&element))
                feature = chain::innerInterface<IKV_ElectronicComponentFeaturePtr>(V_UNKNOWN(&element));
            anyConnected = feature && chain::isConnected(feature);
        }
    }
    if (!anyConnected)
        throw ERegisterCache(errors::registerCacheNotConnected);
    // Emptiness stands for "not loaded yet", so a chip without registers is queried again on each
    // Connect.
    const bool loadNeeded = m_byName.empty() && m_byAddress.empty() && m_byAddressText.empty();
    VARIANT_BOOL has = VARIANT_FALSE;
    chain::check(HasProperty(_bstr_t(L"CacheAllRegisters"), &has), static_cast<IKV_Properties*>(this), IID_IKV_Properties);
    if (has == VARIANT_FALSE)
        throw ERegisterCache(errors::registerCacheNotConnected);
    // The comparison is case-sensitive, so "True" is refused too. Clearing the maps here means
    // that a later Connect with "true" loads from the database again.
    if (chain::propertyText(this, L"CacheAllRegisters") != _bstr_t(L"true")) {
        clear();
        throw ERegisterCache(errors::registerCacheNotConnected);
    }
    if (loadNeeded) {
        try {
            load();
        } catch (...) {
            // A load that failed half-way is done again by the next Connect.
            clear();
            throw;
        }
    }
    setConnected(true);
}

void RegisterCacheImp::load()
{
    const IKV_PropertiesPtr owner(component());
    if (!owner)
        _com_issue_error(E_POINTER);
    const _bstr_t uid = chain::propertyText(owner, L"DBObjectUID");
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        _com_issue_error(E_POINTER);
    IKV_DatabaseObjectPtr chip;
    chain::check(database->GetObject(uid, &chip), database, IID_IKV_Database);
    VARIANT_BOOL has = VARIANT_FALSE;
    chain::check(chip->HasCollection(_bstr_t(L"Registers"), &has), chip, IID_IKV_DatabaseObject);
    // A chip without this collection is no error: the maps stay empty and Connect still succeeds.
    if (has == VARIANT_FALSE)
        return;
    SAFEARRAY* members = nullptr;
    chain::check(chip->GetCollectionObjects(_bstr_t(L"Registers"), &members), chip, IID_IKV_DatabaseObject);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(members);
    const kcl::detail::VariantArrayReader list(members);
    for (long i = 0; i < list.count(); ++i) {
        const IKV_DatabaseObjectPtr member = registerobjects::databaseObjectOf(list.at(i));
        // One member that is not a database object fails the whole load, and connectUnderLock then
        // clears what was stored so far.
        if (!member)
            _com_issue_error(E_NOINTERFACE);
        const _bstr_t name = registerobjects::propertyOf(member, L"Name");
        const _bstr_t address = registerobjects::propertyOf(member, L"Address");
        // The maps are multimaps, so registers sharing a name or an address are all kept.
        m_byName.emplace(name, member);
        long number = 0;
        if (parsesAsNumber(address, number))
            m_byAddress.emplace(number, member);
        else
            m_byAddressText.emplace(address, member);
    }
}

STDMETHODIMP RegisterCacheImp::Disconnect()
{
    return comOperation(kSource, [&] { setConnected(false); });
}

void RegisterCacheImp::findText(const ByText& map, BSTR key, std::vector<IKV_DatabaseObjectPtr>& found)
{
    const _bstr_t wanted(key);
    auto it = map.find(wanted);
    if (it == map.end())
        return;
    found.push_back(it->second);
    // The map orders keys without case, while == on _bstr_t compares with case. Two entries "CTRL"
    // are both found by "CTRL", but "ctrl" gives only the one that find returned.
    for (++it; it != map.end() && it->first == wanted; ++it)
        found.push_back(it->second);
}

// An unknown name gives an empty array, not an error.
STDMETHODIMP RegisterCacheImp::RegisterDatabaseObjectsByName(BSTR name, SAFEARRAY** objects)
{
    return comOperation(kSource, [&] {
        requireArgument(objects);
        ztk::single_lock lock(featureLock(), true);
        std::vector<IKV_DatabaseObjectPtr> found;
        findText(m_byName, name, found);
        *objects = objectArray(found);
    });
}

STDMETHODIMP RegisterCacheImp::RegisterDatabaseObjectsByAddress(BSTR address, SAFEARRAY** objects)
{
    return comOperation(kSource, [&] {
        requireArgument(objects);
        ztk::single_lock lock(featureLock(), true);
        std::vector<IKV_DatabaseObjectPtr> found;
        findText(m_byAddressText, address, found);
        long number = 0;
        // An address that parses is matched by value, so its spelling need not be the one in the
        // database.
        if (parsesAsNumber(address, number)) {
            const auto [first, last] = m_byAddress.equal_range(number);
            for (auto it = first; it != last; ++it)
                found.push_back(it->second);
        }
        *objects = objectArray(found);
    });
}

} // namespace CKavrel
