/*
 * Reads a chip's registers once, in the constructor, into one map by address and one by name,
 * which the find methods then search without going back to the database. Addresses from the
 * database and from callers pass through the same addressOf and are compared as numbers, so "16"
 * and "0x10" find the same register.
 */
#include "DocumentRegisterLookup.h"

#include "RegisterSheet/DatabaseCalls.h"

#include "kcl/Conversions.h"

namespace RegisterDocument {

namespace db = ::RegisterSheet::db;

namespace {

// Turns the conversion's exception into false; address is to be used only after true.
bool addressOf(const std::string& text, unsigned long& address)
{
    try {
        address = kcl::toUnsigned32(text, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

_bstr_t databaseUidOf(const IKV_ElectronicComponentPtr& component)
{
    const IKV_PropertiesPtr properties(component);
    if (!properties)
        _com_issue_error(E_POINTER);
    BSTR uid = nullptr;
    const HRESULT result = properties->GetProperty(_bstr_t(L"DBObjectUID"), &uid);
    if (FAILED(result))
        _com_issue_errorex(result, properties, IID_IKV_Properties);
    // Adopts the BSTR, which is freed with the returned object.
    return _bstr_t(uid, false);
}

} // namespace

RegisterSheet::RegisterLookup::RegisterLookup(const IKV_ElectronicComponentPtr& component)
{
    const IKV_DatabasePtr database = db::database();
    const _bstr_t uid = databaseUidOf(component);
    // Checked before the object is fetched, so an unknown UID is reported with the database's own
    // error information.
    const HRESULT known = database->CheckObject(uid);
    if (FAILED(known))
        _com_issue_errorex(known, database, IID_IKV_Database);
    const IKV_DatabaseObjectPtr chip = db::objectOf(database, uid);
    for (const IKV_DatabaseObjectPtr& reg : db::collectionObjects(chip, L"Registers")) {
        // A register whose address is missing or unreadable can still be found by name.
        unsigned long address = 0;
        if (db::hasProperty(reg, L"Address") && addressOf(db::ansi(db::property(reg, L"Address")), address))
            m_byAddress[address] = reg;
        if (db::hasProperty(reg, L"Name"))
            m_byName[db::ansi(db::property(reg, L"Name"))] = reg;
    }
}

IKV_DatabaseObjectPtr RegisterSheet::RegisterLookup::findByName(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? IKV_DatabaseObjectPtr() : found->second;
}

IKV_DatabaseObjectPtr RegisterSheet::RegisterLookup::findByAddress(unsigned long address) const
{
    const auto found = m_byAddress.find(address);
    return found == m_byAddress.end() ? IKV_DatabaseObjectPtr() : found->second;
}

IKV_DatabaseObjectPtr RegisterSheet::RegisterLookup::findByAddressText(const std::string& address) const
{
    unsigned long number = 0;
    return addressOf(address, number) ? findByAddress(number) : IKV_DatabaseObjectPtr();
}

} // namespace RegisterDocument
