// The help page of a chip-database register or bit field: generated as HTML text and written
// into the process's one temporary page file, which the help view then opens.
#pragma once

#include "HelpRecords.h"

#include <CKavrel7Pointers.h>
#include <ztk/ref_obj.h>

#include <string>

namespace RegisterHint {

class HelpGenerator : public ztk::ref_obj {
public:
    // Computes the temporary page path the first time one is constructed (again while the
    // temporary folder stays unknown).
    HelpGenerator();
    ~HelpGenerator() override;

    // The base gives an empty page.
    virtual void generate(const IKV_DatabaseObjectPtr& object, std::string& page);

    // Writes the page into the temporary page file and returns its path; empty when there is no
    // page path or the write fails.
    static std::string writePage(const std::string& page);

    // "<temporary folder>\<new GUID>.html"; empty while the folder is unknown.
    static std::string pagePath();
};

class RegisterHintGenerator : public HelpGenerator {
public:
    // The register's page, empty when its component's "Register" help template says no.
    void generate(const IKV_DatabaseObjectPtr& registerObject, std::string& page) override;

    static std::string writeHtml(const RegisterInfo& info);
};

class BitfieldHelpGenerator : public HelpGenerator {
public:
    // The page of the bit field's register, empty when the "Bitfield" template says no. A bit
    // field without a register raises _com_error E_POINTER.
    void generate(const IKV_DatabaseObjectPtr& bitfield, std::string& page) override;
};

// The page path for a register or bit field; empty for no object, another object type, a page
// that is not generated or any failure.
std::string generateHelpPage(IKV_DatabaseObjectPtr object);

} // namespace RegisterHint
