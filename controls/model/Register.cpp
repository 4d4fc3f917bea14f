#include "model/Register.h"

#include "model/ComCalls.h"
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
using detail::toText;

namespace {

int compareUnsigned(unsigned long a, unsigned long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The VARIANT as an unsigned 32-bit number; false when it converts to none.
bool toUnsigned(const VARIANT& value, unsigned long& number)
{
    _variant_t copy(value);
    if (FAILED(VariantChangeType(&copy, &copy, 0, VT_UI4)))
        return false;
    number = V_UI4(&copy);
    return true;
}

// The property names of every register and bit field, made once: a lookup by one of them makes
// no name, and the registers' maps share them. Their 8-bit forms are made here too, so that no
// thread ever makes them later on a shared name. Never destroyed: registers may outlive the
// module's statics.
const std::vector<std::pair<std::string, _bstr_t>>& sharedNames()
{
    static const auto* names = [] {
        auto* made = new std::vector<std::pair<std::string, _bstr_t>>;
        for (const char* name : {"ObjectType", "Name", "Address", "BitSize", "UID", "Description", "MinValue",
                                 "MaxValue", "StartBit", "EndBit", "Ordinal", "Deprecated", "Category", "Value",
                                 "SavedValue", "Parent", "Access", "Bitfields"}) {
            made->emplace_back(name, _bstr_t(name));
            static_cast<const char*>(made->back().second);
        }
        return made;
    }();
    return *names;
}

// The name as a key: a shared one when it is one of the common names.
_bstr_t keyOf(const ztk::string& name)
{
    for (const auto& [text, shared] : sharedNames())
        if (text == name.c_str())
            return shared;
    return toBstr(name);
}

const _bstr_t* sharedKey(const wchar_t* text, unsigned length)
{
    for (const auto& entry : sharedNames()) {
        const _bstr_t& shared = entry.second;
        if (shared.length() == length && std::wmemcmp(static_cast<const wchar_t*>(shared), text, length) == 0)
            return &shared;
    }
    return nullptr;
}

// Fills the bag from an array of text pairs, taking the array's strings rather than copying
// them; false, changing neither, when the array is anything else (setProperties reads it then).
bool takeTextPairs(SAFEARRAY* pairs, kcl::PropertyHelper& properties)
{
    VARTYPE type = VT_EMPTY;
    long lower = 0;
    long upper = -1;
    if (!pairs || SafeArrayGetDim(pairs) != 1 || FAILED(SafeArrayGetVartype(pairs, &type)) || type != VT_VARIANT ||
        FAILED(SafeArrayGetLBound(pairs, 1, &lower)) || FAILED(SafeArrayGetUBound(pairs, 1, &upper)) || lower != 0 ||
        (upper + 1) % 2 != 0)
        return false;
    VARIANT* elements = nullptr;
    if (FAILED(SafeArrayAccessData(pairs, reinterpret_cast<void**>(&elements))))
        return false;
    const long count = upper + 1;
    const bool texts = std::all_of(elements, elements + count, [](const VARIANT& v) { return V_VT(&v) == VT_BSTR; });
    if (texts) {
        properties.clear();
        for (long i = 0; i < count; i += 2) {
            VARIANT& name = elements[i];
            VARIANT& value = elements[i + 1];
            const _bstr_t* shared = V_BSTR(&name) ? sharedKey(V_BSTR(&name), SysStringLen(V_BSTR(&name))) : nullptr;
            const _bstr_t key = shared ? *shared : _bstr_t(V_BSTR(&name), false);
            if (!shared)
                V_VT(&name) = VT_EMPTY;
            const _bstr_t text(V_BSTR(&value), false);
            V_VT(&value) = VT_EMPTY;
            properties.setProperty(key, text);
        }
    }
    SafeArrayUnaccessData(pairs);
    return texts;
}

void copyPairs(const Register::PropertyMap& map, Register::PropertyPairs& out)
{
    out.clear();
    try {
        for (const auto& [name, value] : map)
            out.emplace_back(toText(name), toText(value));
    } catch (...) {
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
        if (!takeTextPairs(pairs, m_databaseProperties))
            m_databaseProperties.setProperties(pairs);
    } catch (...) {
        m_databaseProperties.clear();
    }
}

unsigned long Register::allOnes(unsigned long long bits)
{
    return bits >= 32 ? 0xFFFFFFFFul : static_cast<unsigned long>((1ull << bits) - 1);
}

void Register::initialize()
{
    try {
        const ztk::string type = getDatabaseProperty("ObjectType", ztk::string());
        m_bitfield = false;
        if (type == "Register") {
            m_minValue = getDatabaseProperty("MinValue", 0ul);
            if (hasDatabaseProperty("MaxValue"))
                m_maxValue = getDatabaseProperty("MaxValue", 0ul);
            else
                m_maxValue = allOnes(getDatabaseProperty("BitSize", 0ul));
            if (m_maxValue < m_minValue)
                m_maxValue = m_minValue;
        } else if (type == "Bitfield") {
            m_bitfield = true;
            // Compared as signed numbers: a start above the end is one bit wide.
            const long long start = static_cast<long>(getDatabaseProperty("StartBit", 0ul));
            const long long end = static_cast<long>(getDatabaseProperty("EndBit", 0ul));
            m_minValue = 0;
            m_maxValue = allOnes(start > end ? 1 : static_cast<unsigned long long>(end - start + 1));
        }
    } catch (...) {
    }
}

bool Register::valueWithinBoundaries(unsigned long value) const
{
    return m_minValue <= value && value <= m_maxValue;
}

bool Register::lookup(const kcl::PropertyHelper& properties, const ztk::string& name, ztk::string& value)
{
    try {
        const _bstr_t key = keyOf(name);
        if (!properties.hasProperty(key))
            return false;
        value = toText(properties.getProperty(key));
        return true;
    } catch (...) {
        return false;
    }
}

bool Register::hasDatabaseProperty(const ztk::string& name) const
{
    try {
        return m_databaseProperties.hasProperty(keyOf(name));
    } catch (...) {
        return false;
    }
}

bool Register::hasDynamicProperty(const ztk::string& name) const
{
    try {
        const _bstr_t key = keyOf(name);
        const std::lock_guard<std::mutex> lock(m_dynamicLock);
        return m_dynamicProperties.hasProperty(key);
    } catch (...) {
        return false;
    }
}

ztk::string Register::getDatabaseProperty(const ztk::string& name, const ztk::string& defaultValue) const
{
    ztk::string value;
    return lookup(m_databaseProperties, name, value) ? value : defaultValue;
}

ztk::string Register::getDynamicProperty(const ztk::string& name, const ztk::string& defaultValue) const
{
    ztk::string value;
    return lookupDynamic(name, value) ? value : defaultValue;
}

unsigned long Register::lookupNumber(const kcl::PropertyHelper& properties, const ztk::string& name,
                                     unsigned long defaultValue)
{
    ztk::string value;
    if (!lookup(properties, name, value))
        return defaultValue;
    try {
        return kcl::toUnsigned32(value.c_str());
    } catch (...) {
        return defaultValue;
    }
}

unsigned long Register::getDatabaseProperty(const ztk::string& name, unsigned long defaultValue) const
{
    return lookupNumber(m_databaseProperties, name, defaultValue);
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
        const std::lock_guard<std::mutex> lock(m_dynamicLock);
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
        const std::lock_guard<std::mutex> lock(m_dynamicLock);
        m_dynamicProperties.setProperty(key, text);
        return true;
    } catch (...) {
        return false;
    }
}

Register::PropertyMap Register::getAllDynamicProperties() const
{
    const std::lock_guard<std::mutex> lock(m_dynamicLock);
    return m_dynamicProperties.values();
}

kcl::PropertyHelper Register::lockedDynamicProperties() const
{
    const std::lock_guard<std::mutex> lock(m_dynamicLock);
    return m_dynamicProperties;
}

bool Register::lookupDynamic(const ztk::string& name, ztk::string& value) const
{
    try {
        const _bstr_t key = keyOf(name);
        _bstr_t found;
        {
            const std::lock_guard<std::mutex> lock(m_dynamicLock);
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

const Register::PropertyMap& Register::getAllDatabaseProperties() const
{
    return m_databaseProperties.values();
}

void Register::getAllDynamicProperties(PropertyPairs& out) const
{
    copyPairs(getAllDynamicProperties(), out);
}

void Register::getAllDatabaseProperties(PropertyPairs& out) const
{
    copyPairs(m_databaseProperties.values(), out);
}

void Register::getAllProperties(PropertyPairs& out) const
{
    copyPairs(getAllDynamicProperties(), out);
    try {
        std::set<ztk::string> dynamicNames;
        for (const auto& pair : out)
            dynamicNames.insert(pair.first);
        for (const auto& [name, value] : m_databaseProperties.values()) {
            ztk::string text = toText(name);
            if (dynamicNames.count(text) == 0)
                out.emplace_back(std::move(text), toText(value));
        }
    } catch (...) {
        out.clear();
    }
}

void Register::getAllProperties(PropertyMap& out) const
{
    const PropertyMap dynamic = getAllDynamicProperties();
    out.insert(dynamic.begin(), dynamic.end());
    out.insert(m_databaseProperties.values().begin(), m_databaseProperties.values().end());
}

ztk::string Register::getAllValueString(const ztk::string& name) const
{
    ztk::string value;
    if (lookupDynamic(name, value) || lookup(m_databaseProperties, name, value))
        return value;
    return ztk::string();
}

unsigned long Register::getAllValueInt(const ztk::string& name) const
{
    if (hasDynamicProperty(name))
        return getValueInt(name);
    return kcl::toUnsigned32(getDatabaseProperty(name, ztk::string()).c_str(), true);
}

void Register::getPropertyValues(const Names& names, Texts& values) const
{
    for (const ztk::string& name : names) {
        ztk::string value;
        if (lookupDynamic(name, value) || lookup(m_databaseProperties, name, value))
            values.push_back(value);
    }
}

bool Register::hasValidValue(const ztk::string& name) const
{
    try {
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
    kcl::parseUnsigned(text.c_str());
    setDynamicProperty(name, text);
}

void Register::setValueInt(const ztk::string& name, unsigned long value)
{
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
    if (!toUnsigned(value, number))
        throw kcl::Exception::invalidParameter();
    return compareValue(name, number);
}

} // namespace KavrelCtrls
