/*
 * Turns a component, or the rows selected in an existing grid, into a worksheet of the MDI shell.
 * Both entry points take the same path: get the shell, have the template make a document, build a
 * frame on that document and hand the frame to the shell as an MDI child. Only openListing looks
 * for an open frame first and records the new one in openListingFrames(), so a listing made from a
 * selection is not found again by a later openListing.
 */
#include "OpenListing.h"

#include "DatabaseRegisterFrame.h"
#include "DatabaseRegisterSheetTempl.h"
#include "ModuleState.h"
#include "RegistersCtrl.h"

#include "model/RegisterEntry.h"

#include <KavrelUtil/Properties.h>
#include <ztk/exception.h>

namespace RegisterTable {

namespace {

ztk::auto_ptr<Mdx::IMdiShell> requireShell()
{
    const ztk::auto_ptr<Mdx::IMdiShell> shell = mdiShell();
    if (!shell)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
    return shell;
}

// The caller's holder keeps the document alive while the returned reference is used. The cast
// gives null, and so the exception, both for an empty result and for a document of another class.
Zfw::Mfc::Document& newDocument(ztk::auto_ptr<Zfw::Document>& holder)
{
    holder = documentTemplate().createDocument("");
    auto* document = dynamic_cast<Zfw::Mfc::Document*>(holder.get());
    if (!document)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator*");
    return *document;
}

_bstr_t instanceIdOf(const IKV_PropertiesPtr& properties)
{
    return KavrelUtil::GetProperty(properties, "OBJECT_INSTANCE_ID");
}

// The open listing of the component with that instance id, or null. A listing whose component
// no longer answers (its core has gone) is left out of the search.
DatabaseRegisterFrame* findListing(const _bstr_t& instanceId)
{
    for (DatabaseRegisterFrame* frame : openListingFrames()) {
        try {
            if (instanceIdOf(IKV_PropertiesPtr(frame->getComponent())) == instanceId)
                return frame;
        } catch (const _com_error&) {
        }
    }
    return nullptr;
}

void setListingTitle(Zfw::Mfc::Worksheet& worksheet, const IKV_PropertiesPtr& properties)
{
    try {
        const bool named = KavrelUtil::HasProperty(properties, "Name");
        worksheet.setTitle(named ? std::string(static_cast<const char*>(KavrelUtil::GetProperty(properties, "Name"))) +
                                       " Registers"
                                 : std::string("Registers"));
    } catch (...) {
        // The worksheet stays open without a title.
    }
}

} // namespace

Zfw::Mfc::Worksheet* openListing(const IKV_ElectronicComponentPtr& target)
{
    const CWaitCursor wait;
    const ztk::auto_ptr<Mdx::IMdiShell> shell = requireShell();
    // Checked here because the conversion to IKV_PropertiesPtr below turns a null pointer into
    // another null pointer without raising an error.
    if (!target)
        _com_issue_error(E_NOINTERFACE);
    const IKV_PropertiesPtr properties(target);
    if (DatabaseRegisterFrame* open = findListing(instanceIdOf(properties))) {
        shell->activateWorksheet(open);
        return open;
    }
    ztk::auto_ptr<Zfw::Document> document;
    const ztk::auto_ptr<DatabaseRegisterFrame> frame(new DatabaseRegisterFrame(newDocument(document), target));
    shell->openWorksheet(ztk::auto_ptr<Zfw::Mfc::Worksheet>(frame), Mdx::IMdiShell::mdiChild);
    // Recorded only once the shell has taken the frame, so that a throwing openWorksheet leaves no
    // stray pointer in the set, which holds plain pointers and owns nothing.
    openListingFrames().insert(frame.get());
    setListingTitle(*frame, properties);
    return frame.get();
}

void openFromSelection(RegistersCtrl& control)
{
    KavrelCtrls::RegistersCtrl::Rows rows;
    control.getSelectedRegisterEntries(rows, true);
    KavrelCtrls::RegistersCtrl::Registers registers;
    for (const auto& row : rows) {
        if (row && row->getRegister())
            registers.push_back(row->getRegister());
    }
    KavrelCtrls::RegisterEntryCollection collection = control.getCollection();
    // Both keys are read before clearAll and put back before the registers go in, so the new
    // listing is grouped and sorted like its source whatever clearAll resets.
    const ztk::string sortKey = collection.getSortKey();
    const ztk::string groupKey = collection.getGroupKey();
    collection.clearAll();
    collection.setGroupKey(groupKey);
    collection.setSortKey(sortKey);
    collection.setRegisters(registers);

    const ztk::auto_ptr<Mdx::IMdiShell> shell = requireShell();
    ztk::auto_ptr<Zfw::Document> document;
    const ztk::auto_ptr<DatabaseRegisterFrame> frame(new DatabaseRegisterFrame(
        newDocument(document), control.getComponent(), control.getHeaders(), collection));
    shell->openWorksheet(ztk::auto_ptr<Zfw::Mfc::Worksheet>(frame), Mdx::IMdiShell::mdiChild);
}

} // namespace RegisterTable
