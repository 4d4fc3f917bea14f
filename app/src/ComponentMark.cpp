/*
 * Keeps a list of process ids, joined by ":", in one property of a component. mark and unmark
 * first obtain the component's property interface, read the present value, pass it through withId
 * or withoutId, and write the result back. Those two work on strings alone and leave all COM
 * access to their callers.
 */
#include "ComponentMark.h"

#include <windows.h>

#include <vector>

#include "KavrelUtil/Properties.h"

namespace ComponentMark {
namespace {

// Empty pieces are kept: "12::7" gives "12", "" and "7", and an empty value gives one empty
// element, so callers test for an empty value first.
std::vector<std::string> elements(const std::string& value)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = value.find(':', start);
        // For the last element end is npos; the count is then larger than what is left, and substr
        // stops at the end of the string.
        parts.push_back(value.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string value;
    for (size_t i = 0; i < parts.size(); ++i)
        value += (i ? ":" : "") + parts[i];
    return value;
}

std::string currentValue(const IKV_PropertiesPtr& properties)
{
    return KavrelUtil::HasProperty(properties, kProperty)
               ? std::string(static_cast<const char*>(KavrelUtil::GetProperty(properties, kProperty)))
               : std::string();
}

// A null component, or one without the property interface, leaves here as a _com_error with
// E_POINTER.
IKV_PropertiesPtr propertiesOf(const IKV_ElectronicComponentPtr& component)
{
    const IKV_PropertiesPtr properties(component);
    if (!properties)
        _com_issue_error(E_POINTER);
    return properties;
}

} // namespace

std::string withId(const std::string& value, const std::string& id)
{
    if (value.empty())
        return id;
    const std::vector<std::string> parts = elements(value);
    // Whole elements are compared, so "12" is not found in "112:7".
    for (const std::string& part : parts)
        if (part == id)
            return value;
    return value + ":" + id;
}

std::string withoutId(const std::string& value, const std::string& id)
{
    if (value.empty())
        return value;
    std::vector<std::string> parts = elements(value);
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        if (*part == id) {
            // Only the first match goes: "5:7:5" without "5" is "7:5". The erase invalidates the
            // iterator, hence the return straight after it.
            parts.erase(part);
            return joined(parts);
        }
    }
    return value;
}

std::string processId()
{
    return std::to_string(::GetCurrentProcessId());
}

void mark(const IKV_ElectronicComponentPtr& component)
{
    const IKV_PropertiesPtr properties = propertiesOf(component);
    KavrelUtil::SetProperty(properties, kProperty, withId(currentValue(properties), processId()).c_str());
}

void unmark(const IKV_ElectronicComponentPtr& component)
{
    const IKV_PropertiesPtr properties = propertiesOf(component);
    const std::string value = currentValue(properties);
    const std::string rest = withoutId(value, processId());
    if (rest == value)
        return;
    if (rest.empty())
        KavrelUtil::RemoveProperty(properties, kProperty);
    else
        KavrelUtil::SetProperty(properties, kProperty, rest.c_str());
}

} // namespace ComponentMark
