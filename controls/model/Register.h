// The value object behind every register and bit field of the register grids: the chip
// database's description of it, the accessor that reads and writes it on the board and the
// chip it belongs to (all three held through the Global Interface Table, so that any thread can
// use them), the database properties copied once, and the dynamic properties ("Value" first)
// that the application sets. The dynamic properties are locked: a grid's worker stores values
// while the GUI thread paints them. The database properties never change after construction.
#pragma once

#include "ControlsApi.h"
#include "model/DatabaseProperties.h"

#include <CKavrel7Pointers.h>
#include <kcl/GIT_Ptr.h>
#include <kcl/PropertyHelper.h>
#include <ztk/ref_obj.h>
#include <ztk/string.h>

#include <windows.h>

#include <mutex>
#include <utility>
#include <vector>

namespace KavrelCtrls {

// The kind of a register-model value object.
enum RegisterType : unsigned long {
    registerKind = 1,
};

class KAVRELCTRLS_API RegisterBase : public ztk::ref_obj {
public:
    explicit RegisterBase(RegisterType type) : m_type(type) {}
    ~RegisterBase() override;

    RegisterType getEntryType() const { return m_type; }

private:
    RegisterType m_type;
};

template <RegisterType Kind>
class RegisterBaseT : public RegisterBase {
public:
    static constexpr RegisterType EntryType = Kind;

    RegisterBaseT() : RegisterBase(Kind) {}
    ~RegisterBaseT() override = default;
};

class KAVRELCTRLS_API Register : public RegisterBaseT<registerKind> {
public:
    using PropertyMap = kcl::PropertyHelper::ValueMap;
    using PropertyPairs = std::vector<std::pair<ztk::string, ztk::string>>;
    using Names = std::vector<ztk::string>;
    using Texts = std::vector<ztk::string>;

    // The accessor may be null. Reads the database properties (none when they cannot be
    // read) and computes the kind and the bounds.
    Register(IKV_DatabaseObjectPtr object, IKV_RegisterAccessorPtr accessor, IKV_ElectronicComponentPtr component);
    // As above, sharing the table registrations of an accessor and a chip that another
    // register or a block already holds.
    Register(IKV_DatabaseObjectPtr object, const kcl::GIT_Ptr<IKV_RegisterAccessor>& accessor,
             const kcl::GIT_Ptr<IKV_ElectronicComponent>& component);
    // Shares the other's table registrations, copies both maps and recomputes the bounds.
    Register(const Register& other);
    Register& operator=(const Register&) = delete;
    ~Register() override;

    // Fetch the interface on the using thread (get).
    kcl::GIT_Ptr<IKV_DatabaseObject> getDBObject() const { return m_object; }
    kcl::GIT_Ptr<IKV_RegisterAccessor> getAccessor() const { return m_accessor; }
    kcl::GIT_Ptr<IKV_ElectronicComponent> getElectronicComponent() const { return m_component; }

    // An object whose "ObjectType" is neither "Register" nor "Bitfield" counts as a register.
    bool isBitfield() const { return m_bitfield; }
    bool isRegister() const { return !m_bitfield; }
    unsigned long getMinValue() const { return m_minValue; }
    unsigned long getMaxValue() const { return m_maxValue; }
    bool valueWithinBoundaries(unsigned long value) const;

    // Property names match without regard to case. The has/get forms never throw: false, or
    // the default, on any failure; the number forms also when the text is no number.
    bool hasDatabaseProperty(const ztk::string& name) const;
    bool hasDynamicProperty(const ztk::string& name) const;
    ztk::string getDatabaseProperty(const ztk::string& name, const ztk::string& defaultValue) const;
    ztk::string getDynamicProperty(const ztk::string& name, const ztk::string& defaultValue) const;
    unsigned long getDatabaseProperty(const ztk::string& name, unsigned long defaultValue) const;
    unsigned long getDynamicProperty(const ztk::string& name, unsigned long defaultValue) const;
    // False, storing nothing, for an empty name or when storing fails.
    bool setDynamicProperty(const ztk::string& name, const ztk::string& value);
    // Stores "0x" and the upper-case hexadecimal digits; an empty name is not refused.
    bool setDynamicProperty(const ztk::string& name, unsigned long value);
    // A name and a value made once for the dynamic properties of many registers, which then
    // share its strings (a block's name in each of its rows, say).
    class KAVRELCTRLS_API SharedProperty {
    public:
        // An empty name, or one that cannot be made, stores nothing.
        SharedProperty(const ztk::string& name, const ztk::string& value);

    private:
        friend class Register;
        _bstr_t m_name;
        _bstr_t m_value;
    };
    // As the text form.
    bool setDynamicProperty(const SharedProperty& property);

    // A copy: the dynamic properties may change on another thread.
    PropertyMap getAllDynamicProperties() const;
    PropertyMap getAllDatabaseProperties() const;
    // Replace the vector's contents with the map's pairs in map order; empty on failure.
    void getAllDynamicProperties(PropertyPairs& out) const;
    void getAllDatabaseProperties(PropertyPairs& out) const;
    // The dynamic pairs, then the database pairs whose exact name is no dynamic name.
    void getAllProperties(PropertyPairs& out) const;
    // Inserts without emptying: names already present keep their values, and dynamic values
    // win over database values.
    void getAllProperties(PropertyMap& out) const;
    // The dynamic value, else the database value, else the empty text.
    ztk::string getAllValueString(const ztk::string& name) const;
    // The dynamic value as getValueInt, else the database value read up to a '.'; throws
    // kcl::EConversion when missing or no number.
    unsigned long getAllValueInt(const ztk::string& name) const;
    // Appends, per name, the dynamic or else the database value; a missing name adds nothing.
    void getPropertyValues(const Names& names, Texts& values) const;

    // Values are dynamic properties ("Value" as a rule): unsigned 32-bit numbers, decimal or
    // hexadecimal after "0x". Reads throw kcl::EConversion when the text is missing or no
    // number.
    bool hasValidValue(const ztk::string& name) const;
    unsigned long getValueInt(const ztk::string& name) const;
    ztk::string getValueString(const ztk::string& name, bool hexadecimal) const;
    // VT_UI4.
    _variant_t getValueVariant(const ztk::string& name) const;
    // Checks the text (kcl::EConversion, nothing stored) and stores it unchanged.
    void setValueString(const ztk::string& name, const ztk::string& text);
    void setValueInt(const ztk::string& name, unsigned long value);
    // ERegister "Invalid value.Cannot convert variant value." when it is no unsigned 32-bit
    // number; nothing stored then.
    void setValueVariant(const ztk::string& name, const VARIANT& value);
    // -1, 0 or 1, compared unsigned. The VARIANT form throws kcl::Exception::invalidParameter
    // when the VARIANT is no number.
    int compareValue(const ztk::string& name, const ztk::string& text) const;
    int compareValue(const ztk::string& name, unsigned long value) const;
    int compareValue(const ztk::string& name, const VARIANT& value) const;

protected:
    // The kind and the bounds, from the database properties.
    void initialize();

private:
    void readDatabaseProperties(const IKV_DatabaseObjectPtr& object);
    bool lookupDatabase(const ztk::string& name, ztk::string& value) const;
    // A common name's number (DatabaseProperties::Common), else the default.
    unsigned long databaseNumber(int common, unsigned long defaultValue) const;
    // lookup on the dynamic properties under their lock.
    bool lookupDynamic(const ztk::string& name, ztk::string& value) const;
    kcl::PropertyHelper lockedDynamicProperties() const;
    // 2^bits - 1; all ones from 32 bits on.
    static unsigned long allOnes(unsigned long long bits);

    kcl::GIT_Ptr<IKV_DatabaseObject> m_object;
    kcl::GIT_Ptr<IKV_RegisterAccessor> m_accessor;
    kcl::GIT_Ptr<IKV_ElectronicComponent> m_component;
    kcl::PropertyHelper m_dynamicProperties;
    // Guards m_dynamicProperties. A slim lock of the system: a std::mutex costs a heap block
    // on its first lock, once per register.
    class DynamicLock {
    public:
        void lock() { AcquireSRWLockExclusive(&m_lock); }
        void unlock() { ReleaseSRWLockExclusive(&m_lock); }

    private:
        SRWLOCK m_lock = SRWLOCK_INIT;
    };
    mutable DynamicLock m_dynamicLock;
    detail::DatabaseProperties m_databaseProperties;
    unsigned long m_minValue = 0;
    unsigned long m_maxValue = 0;
    bool m_bitfield = false;
};

} // namespace KavrelCtrls
