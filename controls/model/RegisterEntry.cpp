/*
 * Implements the rows that stand for registers and their bit fields, with the state of each row's
 * value kept as bits in one atomic word. A row builds its bit-field rows from the database on
 * first demand and sorts them once; from then on the kept rows answer instead of the database.
 * Value results enter through changeValue, which sets the flags around storing "Value", and the
 * comparisons answer false unless those flags call the value initialised and free of error.
 */
#include "model/RegisterEntry.h"

#include "model/ComCalls.h"

#include <kcl/Conversions.h>

#include <algorithm>
#include <tuple>

namespace KavrelCtrls {

namespace {

const char valueName[] = "Value";

// Bit fields in "Ordinal" order: numbers by their value, then the texts that are no number
// in byte order; rows of one rank keep their database order.
struct OrdinalKey {
    bool text;
    unsigned long number;
    ztk::string ordinal;

    explicit OrdinalKey(const Register& reg) : text(false), number(0), ordinal(reg.getAllValueString("Ordinal"))
    {
        try {
            number = kcl::toUnsigned32(ordinal.c_str());
            // Cleared so that two spellings of one number tie and keep their database order.
            ordinal.clear();
        } catch (...) {
            text = true;
        }
    }
    bool operator<(const OrdinalKey& other) const
    {
        // False sorts before true, so numbers come first: "10", "x", "2" end up as 2, 10, x.
        return std::tie(text, number, ordinal) < std::tie(other.text, other.number, other.ordinal);
    }
};

// Keys are read once per row, and rows is written only after the sort, so a property read that
// throws leaves the order as it was.
void sortByOrdinal(RegisterEntry::Rows& rows)
{
    std::vector<std::pair<OrdinalKey, ztk::auto_ptr<RegisterEntry>>> keyed;
    keyed.reserve(rows.size());
    for (const ztk::auto_ptr<RegisterEntry>& row : rows)
        keyed.emplace_back(OrdinalKey(*row->getRegister()), row);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

} // namespace

RegisterEntryBase::~RegisterEntryBase() = default;

RegisterEntry::RegisterEntry(ztk::auto_ptr<Register> reg)
    : RegisterEntryBase(registerEntry), m_register(std::move(reg))
{
}

RegisterEntry::~RegisterEntry() = default;

// Each change is one atomic step, so two threads changing different flags don't lose each other's
// update. For errorBit, which is 2, the mask is 4: setting ors it in, clearing keeps every bit but
// that one.
void RegisterEntry::flag(FlagBit bit, bool value)
{
    if (value)
        m_flags.fetch_or(1ul << bit);
    else
        m_flags.fetch_and(~(1ul << bit));
}

bool RegisterEntry::hasSubRegisters() const
{
    try {
        // Once a build was tried its rows decide: after a failure that kept no row the answer is
        // false, whatever the database holds.
        if (m_subRegistersBuilt)
            return !m_subRegisters.empty();
        const auto object = detail::fetch<IKV_DatabaseObjectPtr>(m_register->getDBObject());
        return detail::hasCollection(object, L"Bitfields");
    } catch (...) {
        return false;
    }
}

const RegisterEntry::Rows& RegisterEntry::getSubRegisters()
{
    if (!m_subRegistersBuilt) {
        // Set before the build, because buildSubRegisters appends: a second run after a failure
        // would duplicate the rows already kept.
        m_subRegistersBuilt = true;
        try {
            buildSubRegisters();
        } catch (...) {
            // What was built stays; the building is not tried again.
        }
    }
    return m_subRegisters;
}

void RegisterEntry::buildSubRegisters()
{
    const auto object = detail::fetch<IKV_DatabaseObjectPtr>(m_register->getDBObject());
    if (!detail::hasCollection(object, L"Bitfields"))
        return;
    for (const IKV_DatabaseObjectPtr& field : detail::collectionObjects(object, L"Bitfields")) {
        ztk::auto_ptr<Register> fieldRegister(
            new Register(field, m_register->getAccessor(), m_register->getElectronicComponent()));
        m_subRegisters.push_back(new RegisterEntry(fieldRegister));
    }
    // Reached only when every field was read; after a failure in the loop the kept rows stay in
    // database order.
    sortByOrdinal(m_subRegisters);
}

void RegisterEntry::getAllPropertyNames(PropertyNames& names, bool withBitfields)
{
    names.clear();
    Register::PropertyPairs pairs;
    m_register->getAllProperties(pairs);
    for (const auto& pair : pairs)
        names.insert(pair.first);
    if (!withBitfields || !hasSubRegisters())
        return;
    for (const ztk::auto_ptr<RegisterEntry>& field : getSubRegisters()) {
        field->getRegister()->getAllProperties(pairs);
        for (const auto& pair : pairs)
            names.insert(pair.first);
    }
}

void RegisterEntry::getAllPropertyNames(PropertyMap& properties, bool withBitfields)
{
    m_register->getAllProperties(properties);
    if (!withBitfields || !hasSubRegisters())
        return;
    for (const ztk::auto_ptr<RegisterEntry>& field : getSubRegisters())
        field->getRegister()->getAllProperties(properties);
}

bool RegisterEntry::valueSame(const VARIANT& value) const
{
    if (!valueInitialized() || valueError())
        return false;
    try {
        return m_register->compareValue(valueName, value) == 0;
    } catch (...) {
        return false;
    }
}

bool RegisterEntry::valueDifferentFromSaved() const
{
    if (!valueInitialized() || valueError())
        return false;
    try {
        // Asked first, since without "SavedValue" the fallback 0xFFFFFFFF would be compared and
        // the row could look changed.
        if (!m_register->hasDynamicProperty("SavedValue"))
            return false;
        const unsigned long saved = m_register->getDynamicProperty("SavedValue", 0xFFFFFFFFul);
        return m_register->compareValue(valueName, saved) != 0;
    } catch (...) {
        return false;
    }
}

// For a valid row holding 5, the results 5, 7, empty, empty, 7 set the changed flag to no, yes,
// yes, no, yes. The second empty result finds the row already in error, and the last 7 counts as a
// change because valueSame answers false for a row in error.
void RegisterEntry::changeValue(const VARIANT& value)
{
    valuePending(false);
    valueCancelled(false);
    // Must come before valueSame, which rejects an uninitialised row; so a first result equal to a
    // "Value" the register already holds counts as unchanged.
    valueInitialized(true);
    valueOnDisconnected(false);

    const bool hadValue = !valueError() && m_register->hasValidValue(valueName);
    if (V_VT(&value) == VT_EMPTY) {
        valueError(true);
        valueChanged(hadValue);
        return;
    }
    // Before anything is stored, so a row in error never counts as unchanged.
    const bool same = valueSame(value);
    try {
        m_register->setValueVariant(valueName, value);
    } catch (...) {
        // A VARIANT that is no number leaves "Value" as it was.
    }
    valueChanged(!same);
    valueError(!m_register->hasValidValue(valueName));
}

RegisterEntryInfo::RegisterEntryInfo(const ztk::string& text) : RegisterEntryBase(registerInfoEntry), m_text(text) {}

RegisterEntryInfo::~RegisterEntryInfo() = default;

} // namespace KavrelCtrls
