/*
 * Answers name lookups from two stores, a database table that the constructors fill and a dynamic
 * map written later, and turns their texts into unsigned 32-bit numbers. The table has to be
 * filled before initialize runs, which derives the kind and the bounds from it. The lookup helpers
 * report a failure as false; getValueInt and the methods built on it let a failed conversion throw
 * instead. The dynamic map is reached under m_dynamicLock, held for little more than the map call
 * itself, while the database table is read without a lock.
 */
#include "model/Register.h"

#include "model/ComCalls.h"
#include "model/DatabaseProperties.h"
#include "model/ERegister.h"
#include "model/TextConversion.h"

#include <kcl/Conversions.h>
#include <kcl/Exception.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>

namespace KavrelCtrls {

using detail::toBstr;
using detail::DatabaseProperties;
using detail::toText;

namespace {

// Compares instead of subtracting: 0xFFFFFFFF minus 0 taken as an int would be -1, although the
// first number is the larger.
int compareUnsigned(unsigned long a, unsigned long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The VARIANT as an unsigned 32-bit number; false when it converts to none.
bool toUnsigned(const VARIANT& value, unsigned long& number)
{
    // The conversion below works in place, so it gets a copy and the caller's VARIANT keeps its
    // type and value.
    _variant_t copy(value);
    // A text such as "12" passes; a negative number such as -1 is out of range for VT_UI4 and
    // fails.
    if (FAILED(VariantChangeType(&copy, &copy, 0, VT_UI4)))
        return false;
    number = V_UI4(&copy);
    return true;
}

// The common names as keys of the dynamic properties, made once (DatabaseProperties'
// order): a lookup by one of them makes no name, and the registers' maps share them. Their
// 8-bit forms are made here too, so that no thread ever makes them later on a shared name.
// Never destroyed: registers may outlive the module's statics.
const std::vector<_bstr_t>& sharedNames()
{
    // The initialiser of a local static runs once even when several threads arrive together, so
    // loaders need no lock of their own here.
    static const auto* names = [] {
        auto* made = new std::vector<_bstr_t>;
        for (int i = 0; i < DatabaseProperties::commonCount; ++i) {
            made->emplace_back(DatabaseProperties::commonNames()[i]);
            // The cast is there for its side effect: _bstr_t builds its narrow form on the first
            // such conversion and keeps it with the shared string.
            static_cast<const char*>(made->back());
        }
        return made;
    }();
    return *names;
}

// The name as a key: a shared one when it is one of the common names.
_bstr_t keyOf(const ztk::string& name)
{
    // commonOf takes the exact spelling only. A common name in other case gets a string of its
    // own, which still finds the same entry because the map ignores case.
    const DatabaseProperties::Common common = DatabaseProperties::commonOf(std::string_view(name.c_str()));
    return common != DatabaseProperties::none ? sharedNames()[common] : toBstr(name);
}

void copyPairs(const Register::PropertyMap& map, Register::PropertyPairs& out)
{
    out.clear();
    try {
        for (const auto& [name, value] : map)
            out.emplace_back(toText(name), toText(value));
    } catch (...) {
        // Drops the pairs copied before the failure, so that the caller gets the whole map or
        // nothing.
        out.clear();
    }
}

} // namespace

RegisterBase::~RegisterBase() = default;

Register::Register(IKV_DatabaseObjectPtr object, IKV_RegisterAccessorPtr accessor, IKV_ElectronicComponentPtr component)
    : m_object(object.GetInterfacePtr()),
      m_accessor(accessor.GetInterfacePtr()),
      m_component(component.GetInterfacePtr())
{
    readDatabaseProperties(object);
    initialize();
}

Register::Register(IKV_DatabaseObjectPtr object, const kcl::GIT_Ptr<IKV_RegisterAccessor>& accessor,
                   const kcl::GIT_Ptr<IKV_ElectronicComponent>& component)
    : m_object(object.GetInterfacePtr()), m_accessor(accessor), m_component(component)
{
    readDatabaseProperties(object);
    initialize();
}

// The dynamic map is copied under the other register's lock, since another thread may be storing
// into it. The base is built afresh, so the copy takes over none of the other's ref_obj state, and
// it has its own lock. The bounds are not in the list; initialize works them out again from the
// copied table.
Register::Register(const Register& other)
    : RegisterBaseT<registerKind>(),
      m_object(other.m_object),
      m_accessor(other.m_accessor),
      m_component(other.m_component),
      m_dynamicProperties(other.lockedDynamicProperties()),
      m_databaseProperties(other.m_databaseProperties),
      m_bitfield(other.m_bitfield)
{
    initialize();
}

Register::~Register() = default;

void Register::readDatabaseProperties(const IKV_DatabaseObjectPtr& object)
{
    try {
        SAFEARRAY* pairs = nullptr;
        detail::check(detail::require(object)->GetProperties(&pairs), object, IID_IKV_DatabaseObject);
        const detail::SafeArrayHolder held(pairs);
        // A plain array of text pairs goes straight into the table. For any other array
        // assignTextPairs changes nothing, and the property bag reads it instead.
        if (!m_databaseProperties.assignTextPairs(pairs))
            m_databaseProperties.assign(kcl::PropertyHelper(pairs));
    } catch (...) {
        // The register stays usable with an empty table: initialize then leaves it a register, not
        // a bit field, with both bounds 0.
        m_databaseProperties.clear();
    }
}

unsigned long Register::allOnes(unsigned long long bits)
{
    // Widths from 32 up are caught first, because shifting a 64-bit number by 64 or more is
    // undefined. 8 bits give 256 - 1 = 255, and 0 bits give 0.
    return bits >= 32 ? 0xFFFFFFFFul : static_cast<unsigned long>((1ull << bits) - 1);
}

// The default stands for a missing entry and for a text that is no number alike; a caller that
// must tell them apart has to call find first, as initialize does for the maximum.
unsigned long Register::databaseNumber(int common, unsigned long defaultValue) const
{
    const int found = m_databaseProperties.find(static_cast<DatabaseProperties::Common>(common));
    if (found < 0)
        return defaultValue;
    try {
        return kcl::toUnsigned32(m_databaseProperties.valueText(found).c_str());
    } catch (...) {
        return defaultValue;
    }
}

// An object of neither known type keeps the bounds it has, 0 and 0 on a new register, so that
// valueWithinBoundaries accepts only 0 for it.
void Register::initialize()
{
    try {
        const int typeAt = m_databaseProperties.find(DatabaseProperties::objectType);
        const ztk::string type = typeAt < 0 ? ztk::string() : m_databaseProperties.valueText(typeAt);
        m_bitfield = false;
        if (type == "Register") {
            m_minValue = databaseNumber(DatabaseProperties::minValue, 0);
            // An entry for the maximum takes precedence over the width, even when its text is no
            // number and reads as 0. Without one, a bitSize of 16 gives 0xFFFF.
            if (m_databaseProperties.find(DatabaseProperties::maxValue) >= 0)
                m_maxValue = databaseNumber(DatabaseProperties::maxValue, 0);
            else
                m_maxValue = allOnes(databaseNumber(DatabaseProperties::bitSize, 0));
            // Keeps the minimum at or below the maximum. With a minimum of 16 and a width of 4
            // bits the maximum would be 15 and no value would fit; it becomes 16.
            if (m_maxValue < m_minValue)
                m_maxValue = m_minValue;
        } else if (type == "Bitfield") {
            m_bitfield = true;
            // Compared as signed numbers: a start above the end is one bit wide.
            const long long start = static_cast<long>(databaseNumber(DatabaseProperties::startBit, 0));
            // Held as long long so that the width cannot overflow: an end of 2147483647 and a
            // start of -2147483648 are 4294967296 bits apart, too many for a 32-bit long.
            const long long end = static_cast<long>(databaseNumber(DatabaseProperties::endBit, 0));
            m_minValue = 0;
            // Both end bits belong to the field: bits 4 to 7 give 7 - 4 + 1 = 4 bits and a maximum
            // of 15. The start bit affects the width only; the bounds are those of the field's own
            // value, counted from 0.
            m_maxValue = allOnes(start > end ? 1 : static_cast<unsigned long long>(end - start + 1));
        }
    } catch (...) {
    }
}

bool Register::valueWithinBoundaries(unsigned long value) const
{
    // Both bounds are included. The setters do not call this, so checking a value before storing
    // it is up to the caller.
    return m_minValue <= value && value <= m_maxValue;
}

// The result tells a missing property from an empty one; value is left as it was when the name is
// not found.
bool Register::lookupDatabase(const ztk::string& name, ztk::string& value) const
{
    try {
        const int found = m_databaseProperties.find(std::string_view(name.c_str()));
        if (found < 0)
            return false;
        value = m_databaseProperties.valueText(found);
        return true;
    } catch (...) {
        return false;
    }
}

bool Register::hasDatabaseProperty(const ztk::string& name) const
{
    try {
        return m_databaseProperties.find(std::string_view(name.c_str())) >= 0;
    } catch (...) {
        return false;
    }
}

bool Register::hasDynamicProperty(const ztk::string& name) const
{
    try {
        // The key is made before the lock is taken, here and in the setters, so that other threads
        // do not wait for its allocation.
        const _bstr_t key = keyOf(name);
        const std::lock_guard<DynamicLock> lock(m_dynamicLock);
        return m_dynamicProperties.hasProperty(key);
    } catch (...) {
        return false;
    }
}

ztk::string Register::getDatabaseProperty(const ztk::string& name, const ztk::string& defaultValue) const
{
    ztk::string value;
    return lookupDatabase(name, value) ? value : defaultValue;
}

ztk::string Register::getDynamicProperty(const ztk::string& name, const ztk::string& defaultValue) const
{
    ztk::string value;
    return lookupDynamic(name, value) ? value : defaultValue;
}

unsigned long Register::getDatabaseProperty(const ztk::string& name, unsigned long defaultValue) const
{
    ztk::string value;
    if (!lookupDatabase(name, value))
        return defaultValue;
    try {
        return kcl::toUnsigned32(value.c_str());
    } catch (...) {
        return defaultValue;
    }
}

unsigned long Register::getDynamicProperty(const ztk::string& name, unsigned long defaultValue) const
{
    ztk::string value;
    if (!lookupDynamic(name, value))
        return defaultValue;
    try {
        return kcl::toUnsigned32(value.c_str());
    } catch (...) {
        return defaultValue;
    }
}

bool Register::setDynamicProperty(const ztk::string& name, const ztk::string& value)
{
    if (name.empty())
        return false;
    try {
        const _bstr_t key = keyOf(name);
        const _bstr_t text = toBstr(value);
        const std::lock_guard<DynamicLock> lock(m_dynamicLock);
        m_dynamicProperties.setProperty(key, text);
        return true;
    } catch (...) {
        return false;
    }
}

bool Register::setDynamicProperty(const ztk::string& name, unsigned long value)
{
    try {
        const _bstr_t key = keyOf(name);
        const _bstr_t text = toBstr(kcl::toString(value, true));
        const std::lock_guard<DynamicLock> lock(m_dynamicLock);
        m_dynamicProperties.setProperty(key, text);
        return true;
    } catch (...) {
        return false;
    }
}

Register::SharedProperty::SharedProperty(const ztk::string& name, const ztk::string& value)
{
    if (name.empty())
        return;
    try {
        _bstr_t key = keyOf(name);
        _bstr_t text = toBstr(value);
        // Their 8-bit forms are made now: registers on other threads read them.
        if (key.length())
            static_cast<const char*>(key);
        if (text.length())
            static_cast<const char*>(text);
        m_name = key;
        m_value = text;
    } catch (...) {
        // An empty m_name marks a pair that could not be made; setDynamicProperty tests for it and
        // returns false.
        m_name = _bstr_t();
        m_value = _bstr_t();
    }
}

bool Register::setDynamicProperty(const SharedProperty& property)
{
    if (!property.m_name.length())
        return false;
    try {
        const std::lock_guard<DynamicLock> lock(m_dynamicLock);
        m_dynamicProperties.setProperty(property.m_name, property.m_value);
        return true;
    } catch (...) {
        return false;
    }
}

Register::PropertyMap Register::getAllDynamicProperties() const
{
    const std::lock_guard<DynamicLock> lock(m_dynamicLock);
    // The returned map is complete before the guard goes, so no other thread can store into the
    // properties halfway through the copy.
    return m_dynamicProperties.values();
}

// Lets the copy constructor take the map under the lock from within its initialiser list, where a
// guard cannot be declared.
kcl::PropertyHelper Register::lockedDynamicProperties() const
{
    const std::lock_guard<DynamicLock> lock(m_dynamicLock);
    return m_dynamicProperties;
}

bool Register::lookupDynamic(const ztk::string& name, ztk::string& value) const
{
    try {
        const _bstr_t key = keyOf(name);
        _bstr_t found;
        {
            // The test and the read share one lock, so both see the same state of the map. The
            // conversion to 8-bit text waits until the lock is released.
            const std::lock_guard<DynamicLock> lock(m_dynamicLock);
            if (!m_dynamicProperties.hasProperty(key))
                return false;
            found = m_dynamicProperties.getProperty(key);
        }
        value = toText(found);
        return true;
    } catch (...) {
        return false;
    }
}

Register::PropertyMap Register::getAllDatabaseProperties() const
{
    return m_databaseProperties.toMap();
}

void Register::getAllDynamicProperties(PropertyPairs& out) const
{
    copyPairs(getAllDynamicProperties(), out);
}

void Register::getAllDatabaseProperties(PropertyPairs& out) const
{
    out.clear();
    try {
        for (const int i : m_databaseProperties.ordered())
            out.emplace_back(m_databaseProperties.nameText(i), m_databaseProperties.valueText(i));
    } catch (...) {
        out.clear();
    }
}

void Register::getAllProperties(PropertyPairs& out) const
{
    copyPairs(getAllDynamicProperties(), out);
    try {
        // Names are compared exactly here, unlike in the lookups: a dynamic "Value" hides a
        // database "Value" but not a "VALUE".
        std::set<ztk::string> dynamicNames;
        for (const auto& pair : out)
            dynamicNames.insert(pair.first);
        for (const int i : m_databaseProperties.ordered()) {
            ztk::string text = m_databaseProperties.nameText(i);
            if (dynamicNames.count(text) == 0)
                out.emplace_back(std::move(text), m_databaseProperties.valueText(i));
        }
    } catch (...) {
        out.clear();
    }
}

void Register::getAllProperties(PropertyMap& out) const
{
    const PropertyMap dynamic = getAllDynamicProperties();
    // insert skips a key that is already present, so the dynamic map has to go in before the
    // database map to win over it.
    out.insert(dynamic.begin(), dynamic.end());
    const PropertyMap database = m_databaseProperties.toMap();
    out.insert(database.begin(), database.end());
}

ztk::string Register::getAllValueString(const ztk::string& name) const
{
    ztk::string value;
    // A dynamic property with an empty text counts as found and hides the database value.
    if (lookupDynamic(name, value) || lookupDatabase(name, value))
        return value;
    return ztk::string();
}

unsigned long Register::getAllValueInt(const ztk::string& name) const
{
    // Presence alone decides: a dynamic text that is no number makes getValueInt throw, and the
    // database value is not tried.
    if (hasDynamicProperty(name))
        return getValueInt(name);
    // A database text of "12.5" reads as 12. A missing name arrives as an empty text and throws.
    return kcl::toUnsigned32(getDatabaseProperty(name, ztk::string()).c_str(), true);
}

// Positions in values need not match those in names: with three names, the second of them missing,
// an empty vector ends up with the third name's value at index 1.
void Register::getPropertyValues(const Names& names, Texts& values) const
{
    for (const ztk::string& name : names) {
        ztk::string value;
        if (lookupDynamic(name, value) || lookupDatabase(name, value))
            values.push_back(value);
    }
}

bool Register::hasValidValue(const ztk::string& name) const
{
    try {
        // Takes the same route as getValueInt and drops the number. The answer holds for this
        // moment only, as another thread may store a different text before the value is read.
        kcl::toUnsigned32(getDynamicProperty(name, ztk::string()).c_str());
        return true;
    } catch (...) {
        return false;
    }
}

unsigned long Register::getValueInt(const ztk::string& name) const
{
    return kcl::toUnsigned32(getDynamicProperty(name, ztk::string()).c_str());
}

ztk::string Register::getValueString(const ztk::string& name, bool hexadecimal) const
{
    // The number is formatted anew, so the stored spelling is lost: "0x0A" comes back as "10" when
    // hexadecimal is false.
    return kcl::toString(getValueInt(name), hexadecimal);
}

_variant_t Register::getValueVariant(const ztk::string& name) const
{
    return _variant_t(getValueInt(name));
}

void Register::setValueString(const ztk::string& name, const ztk::string& text)
{
    if (name.empty())
        return;
    // Called for its exception alone; an empty name has returned before this, so its text is not
    // checked.
    kcl::parseUnsigned(text.c_str());
    setDynamicProperty(name, text);
}

void Register::setValueInt(const ztk::string& name, unsigned long value)
{
    // Goes through the text form, which refuses an empty name; the number form of
    // setDynamicProperty would not.
    setDynamicProperty(name, kcl::toString(value, true));
}

void Register::setValueVariant(const ztk::string& name, const VARIANT& value)
{
    unsigned long number = 0;
    if (!toUnsigned(value, number))
        throw ERegister(L"Cannot convert variant value.");
    setValueInt(name, number);
}

int Register::compareValue(const ztk::string& name, const ztk::string& text) const
{
    // Read first, so that the register's own text is the one reported when neither text is a
    // number.
    const unsigned long own = getValueInt(name);
    return compareUnsigned(own, kcl::toUnsigned32(text.c_str()));
}

int Register::compareValue(const ztk::string& name, unsigned long value) const
{
    return compareUnsigned(getValueInt(name), value);
}

int Register::compareValue(const ztk::string& name, const VARIANT& value) const
{
    unsigned long number = 0;
    // The VARIANT is converted before the register's value is read, so a bad argument gives
    // invalidParameter even when the register has no value.
    if (!toUnsigned(value, number))
        throw kcl::Exception::invalidParameter();
    return compareValue(name, number);
}

} // namespace KavrelCtrls
