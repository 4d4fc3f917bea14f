/*
 * Reads registers and bit fields from the chip database into plain records for the page
 * generators. Each read first looks up the parent component and its help template, then copies the
 * properties as text; a register also reads its bit fields, each through BitfieldInfo::read.
 * Absent properties become empty texts, while a failing call throws out of the read.
 */
#include "HelpRecords.h"

#include "DatabaseCalls.h"

#include <kcl/Conversions.h>

#include <algorithm>

namespace RegisterHint {

namespace {

// The parent component and its help template entry for the target type.
void readParent(const IKV_DatabaseObjectPtr& object, const _bstr_t& targetType, IKV_DatabaseObjectPtr& parent,
                ztk::auto_ptr<HelpTemplateInfo>& helpTemplate)
{
    parent = referencedOrNull(object, L"ParentElectronicComponent");
    if (parent)
        helpTemplate = findHelpTemplate(parent, targetType);
}

} // namespace

ztk::auto_ptr<HelpTemplateInfo> findHelpTemplate(const IKV_DatabaseObjectPtr& component, const _bstr_t& targetType)
{
    if (!hasCollection(component, L"HelpTemplates"))
        return {};
    // An empty _bstr_t may convert to a null pointer, from which a std::string must not be built.
    const std::string wanted = targetType.length() ? static_cast<const char*>(targetType) : "";
    for (const IKV_DatabaseObjectPtr& entry : collectionObjects(component, L"HelpTemplates")) {
        // The comparison is exact, so an entry for "register" does not serve "Register". The first
        // match decides, even when it has no "GenerationMethod".
        if (!entry || !hasProperty(entry, L"TargetObjectType") || property(entry, L"TargetObjectType") != wanted)
            continue;
        ztk::auto_ptr<HelpTemplateInfo> info(new HelpTemplateInfo);
        if (hasProperty(entry, L"GenerationMethod")) {
            info->hasGenerationMethod = true;
            info->generationMethod = property(entry, L"GenerationMethod").c_str();
        }
        return info;
    }
    return {};
}

bool generatesPages(const ztk::auto_ptr<HelpTemplateInfo>& helpTemplate)
{
    if (!helpTemplate)
        return true;
    if (!helpTemplate->hasGenerationMethod)
        return false;
    const _bstr_t& method = helpTemplate->generationMethod;
    // The length is tested first, so a null pointer from an empty method never reaches
    // std::string. "Default" passes, "default" does not.
    return method.length() == 0 || std::string(static_cast<const char*>(method)) == "Default";
}

void BitfieldInfo::read(const IKV_DatabaseObjectPtr& bitfield)
{
    readParent(bitfield, "Bitfield", parentComponent, helpTemplate);
    bits.clear();
    if (hasProperty(bitfield, L"StartBit"))
        bits += property(bitfield, L"StartBit");
    // StartBit 4 with EndBit 7 gives "4:7", EndBit 7 alone gives ":7", and StartBit 0 alone gives
    // "0".
    if (hasProperty(bitfield, L"EndBit"))
        bits += ":" + property(bitfield, L"EndBit");
    name = propertyOrEmpty(bitfield, L"Name");
    description = propertyOrEmpty(bitfield, L"Description");
    // A bit field without an ordinal counts as 0 and so sorts to the front.
    ordinal = hasProperty(bitfield, L"Ordinal") ? kcl::toUnsigned32(property(bitfield, L"Ordinal"), true) : 0;
    registerObject = referencedOrNull(bitfield, L"Register");
}

void RegisterInfo::read(const IKV_DatabaseObjectPtr& registerObject)
{
    readParent(registerObject, "Register", parentComponent, helpTemplate);
    address = propertyOrEmpty(registerObject, L"Address");
    name = propertyOrEmpty(registerObject, L"Name");
    accessMode = propertyOrEmpty(registerObject, L"AccessMode");
    description = propertyOrEmpty(registerObject, L"Description");
    bitfields.clear();
    if (hasCollection(registerObject, L"Bitfields")) {
        for (const IKV_DatabaseObjectPtr& member : collectionObjects(registerObject, L"Bitfields")) {
            if (!member)
                continue;
            ztk::auto_ptr<BitfieldInfo> bitfield(new BitfieldInfo);
            // A bit field that fails to read ends the whole register's read, so one bad ordinal
            // costs the entire page.
            bitfield->read(member);
            bitfields.push_back(bitfield);
        }
    }
    // The sort is stable, so bit fields with equal ordinals keep the collection's order.
    std::stable_sort(bitfields.begin(), bitfields.end(),
                     [](const auto& a, const auto& b) { return a->ordinal < b->ordinal; });
}

} // namespace RegisterHint
