/*
 * Lists a project's electronic components over COM and hands them on as smart pointers or as
 * "Name" strings. appendComponents does the listing, and both appendComponentNames and
 * listProjectChips build on it. Failures travel in two ways: the append functions answer false and
 * keep what they have already appended, while componentName raises a COM error, which
 * listChipNames lets through to its caller.
 */
#include "ProjectChips.h"

#include "kcl/VariantArray.h"

#include <memory>

namespace RegisterDocument {

namespace {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// Gives an empty pointer for another variant type, a null interface or a component that lacks the
// interface. V_UNKNOWN also serves VT_DISPATCH, because IDispatch derives from IUnknown and both
// share the variant's storage.
IKV_ElectronicComponentPtr componentOf(const VARIANT& element)
{
    IKV_ElectronicComponentPtr component;
    if ((V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) && V_UNKNOWN(&element))
        V_UNKNOWN(&element)->QueryInterface(IID_IKV_ElectronicComponent, reinterpret_cast<void**>(&component));
    return component;
}

// An empty "Name" still counts as read; false means the property interface is missing or the call
// failed.
bool nameOf(const IKV_ElectronicComponentPtr& component, std::string& name)
{
    const IKV_PropertiesPtr properties(component);
    BSTR text = nullptr;
    if (!properties || FAILED(properties->GetProperty(_bstr_t(L"Name"), &text)))
        return false;
    // The false attaches the string without a copy, so held frees it.
    const _bstr_t held(text, false);
    // A null BSTR converts to a null char pointer, which std::string must not be given; the length
    // check turns it into "".
    name = held.length() ? static_cast<const char*>(held) : "";
    return true;
}

} // namespace

bool appendComponents(const IKV_ProjectPtr& project, Components& components)
{
    if (!project)
        return false;
    // COM errors raised in the block become false; other exceptions pass through.
    try {
        const ArrayHolder filter(kcl::detail::NewVariantArray(0).release());
        SAFEARRAY* found = nullptr;
        if (FAILED(project->FindElectronicComponents(filter.get(), &found)) || !found)
            return false;
        // Takes over the returned array before it is read, so each way out of the loop releases
        // it.
        const ArrayHolder held(found);
        const kcl::detail::VariantArrayReader listed(found);
        for (long i = 0; i < listed.count(); ++i) {
            const IKV_ElectronicComponentPtr component = componentOf(listed.at(i));
            if (!component)
                return false;
            components.push_back(component);
        }
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

// A listing that stops early still yields the names of the components found, with false as the
// answer. An unreadable name ends the loop: if the second of three fails, names gains one entry.
bool appendComponentNames(const IKV_ProjectPtr& project, std::vector<std::string>& names)
{
    Components components;
    const bool complete = appendComponents(project, components);
    for (const IKV_ElectronicComponentPtr& component : components) {
        std::string name;
        if (!nameOf(component, name))
            return false;
        names.push_back(name);
    }
    return complete;
}

std::string componentName(const IKV_ElectronicComponentPtr& component)
{
    const IKV_PropertiesPtr properties(component);
    if (!properties)
        _com_issue_error(E_POINTER);
    BSTR text = nullptr;
    const HRESULT result = properties->GetProperty(_bstr_t(L"Name"), &text);
    if (FAILED(result))
        _com_issue_errorex(result, properties, IID_IKV_Properties);
    const _bstr_t held(text, false);
    return held.length() ? static_cast<const char*>(held) : "";
}

Components listProjectChips(const IKV_ProjectPtr& project)
{
    Components components;
    appendComponents(project, components);
    Components chips;
    for (const IKV_ElectronicComponentPtr& component : components) {
        std::string name;
        // A component whose name cannot be read is kept as a chip, since only a name known to be
        // "PC" excludes it. The result of appendComponents is not looked at, so components found
        // before a failure are used too.
        if (!nameOf(component, name) || name != "PC")
            chips.push_back(component);
    }
    return chips;
}

std::vector<std::string> listChipNames(const Components& components)
{
    std::vector<std::string> names;
    for (const IKV_ElectronicComponentPtr& component : components)
        names.push_back(componentName(component));
    return names;
}

} // namespace RegisterDocument
