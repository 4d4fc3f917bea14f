// A small model of named, typed properties for property-sheet style editing: a property with a
// display name, a text value and a descriptor of its type; groups of properties; a collection
// sorted by name; a command record and a listener interface. The descriptor can be parsed from
// a text of "key=value" items separated by ";" (format version "1"): "type" (string, int,
// float, enum), "min" and "max" (int and float), "values" (separated by ",").
#pragma once

#include "ControlsApi.h"

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <string>
#include <vector>

namespace KavrelCtrls {

struct KAVRELCTRLS_API PropertyDescriptor : public ztk::ref_obj {
    enum Type : unsigned long {
        otherType = 0,  // a parsed descriptor that names another type
        stringType = 1,
        intType = 2,
        floatType = 3,
        enumType = 4,
    };

    PropertyDescriptor();
    PropertyDescriptor(unsigned long type, unsigned long attribute);
    PropertyDescriptor(unsigned long type, unsigned long attribute, const std::vector<std::string>& values);
    // Parses the text; throws EProperty for a version other than "1" (code 2) or a text
    // without "type" (code 3).
    PropertyDescriptor(const std::string& version, const std::string& text);
    PropertyDescriptor(const PropertyDescriptor& other);
    PropertyDescriptor& operator=(const PropertyDescriptor& other);
    ~PropertyDescriptor() override;

    unsigned long type;
    unsigned long attribute;
    std::vector<std::string> values;
    std::string min;
    std::string max;
};

class KAVRELCTRLS_API Property : public ztk::ref_obj {
public:
    Property(const std::string& displayName, const std::string& value);
    Property(const std::string& displayName, const std::string& value, unsigned long type, unsigned long attribute);
    Property(const std::string& displayName, const std::string& value, unsigned long type, unsigned long attribute,
             const std::vector<std::string>& values);
    // Throws as the descriptor's parser.
    Property(const std::string& displayName, const std::string& value, const std::string& version,
             const std::string& descriptor);
    ~Property() override;

    const std::string& getDisplayName() const { return m_displayName; }
    const std::string& getValue() const { return m_value; }
    void setValue(const std::string& value) { m_value = value; }
    const PropertyDescriptor& getDescriptor() const { return m_descriptor; }
    PropertyDescriptor& getDescriptor() { return m_descriptor; }

private:
    std::string m_displayName;
    std::string m_value;
    PropertyDescriptor m_descriptor;
};

class KAVRELCTRLS_API PropertyGroup : public Property {
public:
    using Children = std::vector<ztk::auto_ptr<Property>>;

    PropertyGroup(const std::string& displayName, const std::string& value);
    ~PropertyGroup() override;

    // May hold further groups.
    Children& getChildren() { return m_children; }

private:
    Children m_children;
};

class KAVRELCTRLS_API PropertyCollection : public ztk::ref_obj {
public:
    using Properties = std::vector<ztk::auto_ptr<Property>>;

    PropertyCollection();
    ~PropertyCollection() override;

    const Properties& getProperties() const { return m_properties; }
    Properties& getProperties() { return m_properties; }
    // By display name (byte order), and the children of every group the same way; an empty
    // pointer throws ztk::memory_exception.
    void sortByName();

private:
    Properties m_properties;
};

struct KAVRELCTRLS_API PropertyCommand : public ztk::ref_obj {
    PropertyCommand();
    ~PropertyCommand() override;

    std::string command;
    ztk::auto_ptr<ztk::ref_obj> object;
    unsigned long parameter1 = 0;
    unsigned long parameter2 = 0;
};

// Told of what happens to properties; implemented by a property sheet's owner.
struct KAVRELCTRLS_API PropertyListener {
    PropertyListener() = default;
    PropertyListener(const PropertyListener&) {}
    PropertyListener& operator=(const PropertyListener&) { return *this; }
    virtual ~PropertyListener();

    virtual void onPropertyChanged(const ztk::auto_ptr<Property>& property) = 0;
    virtual void onPropertyCommand(const ztk::auto_ptr<PropertyCommand>& command) = 0;
    virtual void onPropertiesChanged(const ztk::auto_ptr<PropertyCollection>& properties) = 0;
};

} // namespace KavrelCtrls
