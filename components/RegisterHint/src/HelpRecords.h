// What a help page shows of a register or a bit field, read from the chip database, and the
// component's help template entry that says whether pages are generated for that kind of object.
#pragma once

#include <CKavrel7Pointers.h>
#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <comdef.h>

#include <string>
#include <vector>

namespace RegisterHint {

class HelpTemplateInfo : public ztk::ref_obj {
public:
    // False when the template entry has no "GenerationMethod".
    bool hasGenerationMethod = false;
    _bstr_t generationMethod;
};

// The component's first "HelpTemplates" entry whose "TargetObjectType" is exactly targetType;
// empty when there is none (or no such collection).
ztk::auto_ptr<HelpTemplateInfo> findHelpTemplate(const IKV_DatabaseObjectPtr& component, const _bstr_t& targetType);

// Whether a page is generated under the template: no template, or a method "Default" or "".
bool generatesPages(const ztk::auto_ptr<HelpTemplateInfo>& helpTemplate);

class BitfieldInfo : public ztk::ref_obj {
public:
    // Throws kcl::EConversion for an "Ordinal" that is no number, _com_error for the database's
    // failures.
    void read(const IKV_DatabaseObjectPtr& bitfield);

    ztk::auto_ptr<HelpTemplateInfo> helpTemplate;
    std::string bits;
    std::string name;
    std::string description;
    unsigned ordinal = 0;
    IKV_DatabaseObjectPtr parentComponent;
    IKV_DatabaseObjectPtr registerObject;
};

class RegisterInfo : public ztk::ref_obj {
public:
    // Reads the register and its bit fields, sorted by ordinal.
    void read(const IKV_DatabaseObjectPtr& registerObject);

    ztk::auto_ptr<HelpTemplateInfo> helpTemplate;
    std::string address;
    std::string name;
    std::string accessMode;
    std::string description;
    IKV_DatabaseObjectPtr parentComponent;
    std::vector<ztk::auto_ptr<BitfieldInfo>> bitfields;
};

} // namespace RegisterHint
