/*
 * Finds a chip's registers by address and their bit fields by name. The constructor reads the
 * chip's registers once into a map keyed by address, which the find methods then consult without
 * changing it. Bit fields are not kept: findBitfield reads the register's collection from the
 * database at each call. A failed search returns a null pointer, while database errors pass
 * through unless a method catches them.
 */
#include "RegisterSheet/RegisterLookup.h"

#include "RegisterSheet/DatabaseCalls.h"

#include <kcl/Conversions.h>
#include <kcl/Exception.h>

#include <algorithm>
#include <cctype>

namespace RegisterSheet {
namespace {

const _bstr_t kRegisters(L"Registers");
const _bstr_t kBitfields(L"Bitfields");
const _bstr_t kAddress(L"Address");
const _bstr_t kName(L"Name");

std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

DocumentConverter::RegisterLookup::RegisterLookup(const IKV_DatabaseObjectPtr& chip)
{
    for (const IKV_DatabaseObjectPtr& reg : db::collectionObjects(chip, kRegisters)) {
        // Requiring a name as well as an address lets importers read the Name of a found register
        // without asking first whether it exists.
        if (!db::hasProperty(reg, kAddress) || !db::hasProperty(reg, kName))
            continue;
        // Only a failed number conversion skips a register; a database error leaves the
        // constructor, and no lookup comes to exist.
        try {
            const auto address = static_cast<unsigned>(kcl::toUnsigned32(db::ansi(db::property(reg, kAddress))));
            m_registers.emplace(address, reg); // keeps the first of one address
        } catch (const kcl::EConversion&) {
        }
    }
}

IKV_DatabaseObjectPtr DocumentConverter::RegisterLookup::findByAddress(unsigned address) const
{
    const auto found = m_registers.find(address);
    return found == m_registers.end() ? IKV_DatabaseObjectPtr() : found->second;
}

IKV_DatabaseObjectPtr DocumentConverter::RegisterLookup::findByAddressText(const std::string& address) const
{
    try {
        // Text that is not a number gives null, the same answer as an address no register has.
        return findByAddress(static_cast<unsigned>(kcl::toUnsigned32(address)));
    } catch (...) {
        return nullptr;
    }
}

IKV_DatabaseObjectPtr DocumentConverter::RegisterLookup::findBitfield(unsigned address, const std::string& name,
                                                                      bool spacesAsUnderscores) const
{
    const IKV_DatabaseObjectPtr reg = findByAddress(address);
    if (!reg || !db::hasCollection(reg, kBitfields))
        return nullptr;
    const std::string wanted = lowerCase(name);
    // The first match in collection order wins. With spacesAsUnderscores only the database name is
    // changed, so "Clock Div" is found by "clock_div" but not by "clock div".
    for (const IKV_DatabaseObjectPtr& bitfield : db::collectionObjects(reg, kBitfields)) {
        if (!db::hasProperty(bitfield, kName))
            continue;
        std::string candidate = db::ansi(db::property(bitfield, kName));
        if (spacesAsUnderscores)
            std::replace(candidate.begin(), candidate.end(), ' ', '_');
        if (lowerCase(candidate) == wanted)
            return bitfield;
    }
    return nullptr;
}

} // namespace RegisterSheet
