/*
 * Parses descriptor texts and sorts trees of properties. A text is split at ";" and then at "="
 * into a map, from which the descriptor's constructor takes the type, the range and the values. A
 * property built from a version and a text hands both to that constructor, so its EProperty
 * exceptions leave the property's constructor too. Sorting works on one list at a time and
 * descends into groups.
 */
#include "extras/Property.h"

#include "extras/EProperty.h"

#include <algorithm>
#include <map>

namespace KavrelCtrls {

namespace {

// Returns at least one part, so callers may use front() unchecked: "" gives one empty part, and
// "a;" gives "a" and an empty one.
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The "key=value" items; a later item replaces an earlier one of the same key, and an item
// with more than one "=" has the empty value.
std::map<std::string, std::string> itemsOf(const std::string& text)
{
    std::map<std::string, std::string> items;
    for (const std::string& item : splitAt(text, ';')) {
        const std::vector<std::string> parts = splitAt(item, '=');
        // An item without a key is dropped, which makes a trailing ";" harmless. A key without "="
        // is kept with an empty value, as is "a=b=c", which splits into three parts. Spaces are
        // not trimmed, so " type" is a different key from "type".
        if (!parts.front().empty())
            items[parts.front()] = parts.size() == 2 ? parts[1] : std::string();
    }
    return items;
}

// Copies the bounds as text without checking that they are numbers; a missing item leaves its
// bound as it was.
void takeRange(const std::map<std::string, std::string>& items, PropertyDescriptor& descriptor)
{
    if (const auto min = items.find("min"); min != items.end())
        descriptor.min = min->second;
    if (const auto max = items.find("max"); max != items.end())
        descriptor.max = max->second;
}

void sortProperties(std::vector<ztk::auto_ptr<Property>>& properties)
{
    // An empty pointer throws here, before anything moves.
    for (const ztk::auto_ptr<Property>& property : properties)
        static_cast<void>(*property);
    // Stable, so properties of the same name keep their order. Names compare by bytes: "B" comes
    // before "a".
    std::stable_sort(properties.begin(), properties.end(),
                     [](const ztk::auto_ptr<Property>& a, const ztk::auto_ptr<Property>& b) {
                         return a->getDisplayName() < b->getDisplayName();
                     });
    for (const ztk::auto_ptr<Property>& property : properties) {
        auto* group = dynamic_cast<PropertyGroup*>(property.get());
        // Each child list is checked when the recursion reaches it, so an empty pointer inside a
        // group throws after the outer list has been sorted. The groups must form a tree, as a
        // group inside itself would never end the recursion.
        if (group && !group->getChildren().empty())
            sortProperties(group->getChildren());
    }
}

} // namespace

PropertyDescriptor::PropertyDescriptor() : type(stringType), attribute(1) {}

PropertyDescriptor::PropertyDescriptor(unsigned long type, unsigned long attribute) : type(type), attribute(attribute) {}

PropertyDescriptor::PropertyDescriptor(unsigned long type, unsigned long attribute, const std::vector<std::string>& values)
    : type(type), attribute(attribute), values(values)
{
}

// For example, "type=int;min=0;max=10" gives intType with the bounds "0" and "10". An unknown type
// name is no error and leaves otherType, and the attribute is 0 here, not the default
// constructor's 1.
PropertyDescriptor::PropertyDescriptor(const std::string& version, const std::string& text)
    : type(otherType), attribute(0)
{
    const std::map<std::string, std::string> items = itemsOf(text);
    // Compared as text, so "1.0" is refused as well.
    if (version != "1")
        throw EProperty::formatError("Fomat version '" + version + "' for property descriptor is not supported.");
    const auto typeItem = items.find("type");
    if (typeItem == items.end())
        throw EProperty::parsingError("Missing 'type' keyword in property descriptor string.");
    const std::string& typeName = typeItem->second;
    // The range is taken for int and float; with "type=string;min=1" the min item is ignored.
    if (typeName == "string") {
        type = stringType;
    } else if (typeName == "int") {
        type = intType;
        takeRange(items, *this);
    } else if (typeName == "float") {
        type = floatType;
        takeRange(items, *this);
    } else if (typeName == "enum") {
        type = enumType;
    }
    // Read whatever the type is. Empty entries are dropped, so "a,,b" gives two values, and a list
    // containing "=" gives none because itemsOf has emptied it.
    if (const auto listed = items.find("values"); listed != items.end()) {
        for (std::string& value : splitAt(listed->second, ','))
            if (!value.empty())
                values.push_back(std::move(value));
    }
}

// The base is built anew instead of copied, so the new object does not take over the base state of
// the other.
PropertyDescriptor::PropertyDescriptor(const PropertyDescriptor& other)
    : ztk::ref_obj(), type(other.type), attribute(other.attribute), values(other.values), min(other.min), max(other.max)
{
}

// Copies the descriptor's own fields and leaves the ref_obj base alone, since that belongs to this
// object and its holders.
PropertyDescriptor& PropertyDescriptor::operator=(const PropertyDescriptor& other)
{
    type = other.type;
    attribute = other.attribute;
    values = other.values;
    min = other.min;
    max = other.max;
    return *this;
}

PropertyDescriptor::~PropertyDescriptor() = default;

// The descriptor is the default one, a string with attribute 1; groups get the same through this
// constructor.
Property::Property(const std::string& displayName, const std::string& value) : m_displayName(displayName), m_value(value)
{
}

Property::Property(const std::string& displayName, const std::string& value, unsigned long type, unsigned long attribute)
    : m_displayName(displayName), m_value(value), m_descriptor(type, attribute)
{
}

Property::Property(const std::string& displayName, const std::string& value, unsigned long type, unsigned long attribute,
                   const std::vector<std::string>& values)
    : m_displayName(displayName), m_value(value), m_descriptor(type, attribute, values)
{
}

Property::Property(const std::string& displayName, const std::string& value, const std::string& version,
                   const std::string& descriptor)
    : m_displayName(displayName), m_value(value), m_descriptor(version, descriptor)
{
}

Property::~Property() = default;

PropertyGroup::PropertyGroup(const std::string& displayName, const std::string& value) : Property(displayName, value) {}

PropertyGroup::~PropertyGroup() = default;

PropertyCollection::PropertyCollection() = default;

PropertyCollection::~PropertyCollection() = default;

void PropertyCollection::sortByName()
{
    sortProperties(m_properties);
}

PropertyCommand::PropertyCommand() = default;

PropertyCommand::~PropertyCommand() = default;

PropertyListener::~PropertyListener() = default;

} // namespace KavrelCtrls
