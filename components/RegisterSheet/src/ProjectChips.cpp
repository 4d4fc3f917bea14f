#include "ProjectChips.h"

#include "kcl/VariantArray.h"

#include <algorithm>
#include <memory>

namespace RegisterDocument {

namespace {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

bool nameOf(IUnknown* object, std::string& name)
{
    const IKV_PropertiesPtr properties(object);
    BSTR text = nullptr;
    if (!properties || FAILED(properties->GetProperty(_bstr_t(L"Name"), &text)))
        return false;
    const _bstr_t held(text, false);
    name = held.length() ? static_cast<const char*>(held) : "";
    return true;
}

} // namespace

bool appendComponentNames(const IKV_ProjectPtr& project, std::vector<std::string>& names)
{
    if (!project)
        return false;
    const ArrayHolder filter(kcl::detail::NewVariantArray(0).release());
    SAFEARRAY* found = nullptr;
    if (FAILED(project->FindElectronicComponents(filter.get(), &found)) || !found)
        return false;
    const ArrayHolder held(found);
    const kcl::detail::VariantArrayReader components(found);
    for (long i = 0; i < components.count(); ++i) {
        const VARIANT& element = components.at(i);
        std::string name;
        if ((V_VT(&element) != VT_DISPATCH && V_VT(&element) != VT_UNKNOWN) || !nameOf(V_UNKNOWN(&element), name))
            return false;
        names.push_back(name);
    }
    return true;
}

std::vector<std::string> listProjectChips(const IKV_ProjectPtr& project)
{
    std::vector<std::string> chips;
    VARIANT_BOOL connected = VARIANT_FALSE;
    if (!project || FAILED(project->IsConnected(&connected)) || connected == VARIANT_FALSE)
        return chips;
    appendComponentNames(project, chips);
    chips.erase(std::remove(chips.begin(), chips.end(), "PC"), chips.end());
    return chips;
}

} // namespace RegisterDocument
