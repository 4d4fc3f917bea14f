// Copy, cut, paste and delete of registers: the clipboard carries references (database uid,
// accessor uid, chip name) that a paste rebuilds against the target's project.
#include "grid/RegistersCtrl.h"

#include "ControlsIds.h"
#include "clipboard/ClipboardFormats.h"
#include "clipboard/RegisterXml.h"
#include "model/ComCalls.h"
#include "model/TextConversion.h"

#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <kcl/VariantArray.h>
#include <ztk/exception.h>
#include <ztk/win32/clipboard.h>

#include <afxres.h>

namespace KavrelCtrls {

namespace {

using detail::check;
using detail::fetch;
using detail::require;
using detail::toBstr;
using detail::toText;

// A null command is tolerated, so the update handlers need no test of their own.
void enable(CCmdUI* command, bool on)
{
    if (command)
        command->Enable(on);
}

ztk::string uidOf(const IKV_DatabaseObjectPtr& object)
{
    // get_Uid hands over a string that the caller must free. Passing false makes _bstr_t take it
    // over without copying, and its destructor then releases it.
    BSTR uid = nullptr;
    check(require(object)->get_Uid(&uid), object, IID_IKV_DatabaseObject);
    return toText(_bstr_t(uid, false));
}

// Shared by the paste steps, which resolve both registers and chip objects by uid.
IKV_DatabaseObjectPtr databaseObjectOf(const IKV_DatabasePtr& database, const ztk::string& uid)
{
    IKV_DatabaseObjectPtr object;
    check(require(database)->GetObject(toBstr(uid), &object), database, IID_IKV_Database);
    return IKV_DatabaseObjectPtr(require(object));
}

// The uid of the chip whose database object names this register's chip object.
ztk::string chipUidOf(const IKV_DatabasePtr& database, const IKV_DatabaseObjectPtr& reg)
{
    BSTR chipObjectUid = nullptr;
    // Two different uids are involved. The reference gives the uid of the chip's database object,
    // and that object's "UID" property gives the value that firstComponentWithUid looks for in the
    // project.
    check(reg->GetReference(_bstr_t(L"ParentElectronicComponent"), &chipObjectUid), reg, IID_IKV_DatabaseObject);
    const IKV_DatabaseObjectPtr chip = databaseObjectOf(database, toText(_bstr_t(chipObjectUid, false)));
    BSTR uid = nullptr;
    check(chip->GetProperty(_bstr_t(L"UID"), &uid), chip, IID_IKV_DatabaseObject);
    return toText(_bstr_t(uid, false));
}

// The first component of the project whose "UID" is the chip's; null when there is none.
IKV_ElectronicComponentPtr firstComponentWithUid(const IKV_ProjectPtr& project, const ztk::string& uid)
{
    const detail::SafeArrayHolder filter(KavrelUtil::CreateProperties({L"UID", toBstr(uid)}));
    SAFEARRAY* found = nullptr;
    check(require(project)->FindElectronicComponents(filter.get(), &found), project, IID_IKV_Project);
    // The holder owns the returned array, so it is released on the early returns from the loop
    // too. The component returned holds a reference of its own.
    const detail::SafeArrayHolder held(found);
    const kcl::detail::VariantArrayReader components(found);
    for (long i = 0; i < components.count(); ++i) {
        const VARIANT& entry = components.at(i);
        // An element may arrive as either interface kind, and the smart pointer queries it for the
        // component interface. Null and other elements are passed over.
        if (V_VT(&entry) == VT_DISPATCH && V_DISPATCH(&entry))
            return IKV_ElectronicComponentPtr(V_DISPATCH(&entry));
        if (V_VT(&entry) == VT_UNKNOWN && V_UNKNOWN(&entry))
            return IKV_ElectronicComponentPtr(V_UNKNOWN(&entry));
    }
    return {};
}

} // namespace

// ---- conversions ----

ZXml::NodePtr RegistersCtrl::registerToXmlNode(const ztk::auto_ptr<Register>& reg) const
{
    // Follows the register to its accessor, from there to the accessor's feature and on to the
    // chip. What goes into the element is identity alone: no value, read or saved, is copied.
    const IKV_DatabaseObjectPtr object = fetch<IKV_DatabaseObjectPtr>(reg->getDBObject());
    const IKV_RegisterAccessorPtr accessor = fetch<IKV_RegisterAccessorPtr>(reg->getAccessor());
    const IKV_ElectronicComponentFeaturePtr feature(require(accessor));
    IKV_ElectronicComponentPtr chip;
    check(require(feature)->get_ElectronicComponent(&chip), feature, IID_IKV_ElectronicComponentFeature);
    clipxml::RegisterReference reference;
    reference.registerUid = uidOf(object);
    reference.accessorUid = toText(KavrelUtil::GetProperty(IKV_PropertiesPtr(accessor), L"UID"));
    reference.chipName = toText(KavrelUtil::GetProperty(IKV_PropertiesPtr(chip), L"Name"));
    return clipxml::makeRegisterElement(reference);
}

ztk::auto_ptr<Register> RegistersCtrl::registerFromXmlNode(const ZXml::NodePtr& element,
                                                           IKV_ElectronicComponentPtr component, IKV_ProjectPtr)
{
    // The reverse of registerToXmlNode: the register comes from the database by uid, and its
    // accessor from the features of the given component. Failures end in an empty pointer, so that
    // pasteRegisters can drop one register and continue with the rest.
    try {
        const clipxml::RegisterReference reference = clipxml::referenceOf(*element);
        const IKV_DatabaseObjectPtr object =
            databaseObjectOf(KavrelUtil::GetDatabaseManager(), reference.registerUid);
        const detail::SafeArrayHolder filter(KavrelUtil::CreateProperties({L"UID", toBstr(reference.accessorUid)}));
        IKV_ElectronicComponentFeaturePtr feature;
        check(require(component)->FindFeature(filter.get(), &feature), component, IID_IKV_ElectronicComponent);
        const IKV_RegisterAccessorPtr accessor(feature);
        if (!object || !accessor)
            return {};
        return ztk::auto_ptr<Register>(new Register(object, accessor, component));
    } catch (...) {
        return {};
    }
}

// Maps the chip name used on the clipboard to a component of the target project. The match itself
// goes by the chip's UID, so the component may bear another name here. When several registers
// share a chip name, the last one resolved sets the entry.
RegistersCtrl::Components RegistersCtrl::chipMapOf(const ZXml::NodePtr& registers, const IKV_ProjectPtr& project)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    Components chips;
    for (const ZXml::NodePtr& child : clipxml::elementChildren(registers)) {
        const clipxml::RegisterReference reference = clipxml::referenceOf(*child);
        try {
            const IKV_DatabaseObjectPtr reg = databaseObjectOf(database, reference.registerUid);
            if (IKV_ElectronicComponentPtr chip = firstComponentWithUid(project, chipUidOf(database, reg)))
                chips[reference.chipName] = chip;
        } catch (const _com_error&) {
            // An entry whose chip cannot be found here maps no component; the others still do.
        }
    }
    return chips;
}

size_t RegistersCtrl::pasteRegisters(const ZXml::NodePtr& registers, CPoint point)
{
    try {
        IKV_Project* raw = nullptr;
        getProject(&raw);
        // Passing false attaches the pointer without a further AddRef, so the reference obtained
        // from getProject is released once when project goes out of scope.
        const IKV_ProjectPtr project(raw, false);
        Components chips = chipMapOf(registers, project);
        Registers added;
        for (const ZXml::NodePtr& child : clipxml::elementChildren(registers)) {
            // The index operator adds an empty entry for a chip name that was not resolved. Such
            // entries reach mergeComponents with the others, which is why columnCandidates tests
            // for a null component.
            const IKV_ElectronicComponentPtr& chip = chips[clipxml::referenceOf(*child).chipName];
            if (!chip)
                continue;
            if (ztk::auto_ptr<Register> reg = registerFromXmlNode(child, chip, project))
                added.push_back(reg);
        }
        addRegisters(added, point);
        mergeComponents(chips);
        // Counts the registers rebuilt and handed to addRegisters. Any exception on the way makes
        // the result 0.
        return added.size();
    } catch (...) {
        return 0;
    }
}

// ---- commands ----

bool RegistersCtrl::copySelectionToClipboard()
{
    try {
        Rows rows;
        getSelectedRegisterEntries(rows, true);
        // False for an empty selection matters to OnEditCut, which deletes only after a true
        // result.
        if (rows.empty())
            return false;
        // The document is a root with one list element, which holds one reference element per
        // selected row.
        const ZXml::NodePtr root = ZXml::makeElement(clipxml::rootName);
        const ZXml::NodePtr list = ZXml::makeElement(clipxml::registersName);
        root->addChild(list, true);
        for (const Row& row : rows)
            list->addChild(registerToXmlNode(row->getRegister()), true);
        const ztk::string text = root->toString();
        // The length includes the terminating zero, so the reader finds a complete C string in the
        // clipboard data.
        ztk::win32::clipboard(registersCopyFormatName).put_exact(text.c_str(), static_cast<unsigned long>(text.size() + 1));
        return true;
    } catch (...) {
        // The clipboard is left as it was.
        return false;
    }
}

void RegistersCtrl::OnEditCopy()
{
    copySelectionToClipboard();
}

void RegistersCtrl::OnEditCut()
{
    // The rows go only once their copy is on the clipboard.
    if (!m_readOnly && copySelectionToClipboard())
        OnDelete();
}

void RegistersCtrl::OnDelete()
{
    // Tested here as well as in CanDelete, because the command can arrive without its update
    // handler having run.
    if (m_readOnly || !hasSelection())
        return;
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    deleteRegisterEntries(rows);
}

void RegistersCtrl::OnEditPaste()
{
    if (m_readOnly)
        return;
    try {
        ztk::win32::clipboard clipboard(registersCopyFormatName);
        if (!clipboard.is_data_available())
            return;
        // Clipboard data without a register list gives a null node and nothing is pasted.
        const ZXml::NodePtr registers = clipxml::registersOf(clipboard.get());
        if (registers)
            pasteRegisters(registers, CPoint(-1, -1));
    } catch (const ztk::exception&) {
        // Not well-formed, or the clipboard changed meanwhile: nothing is pasted.
    }
}

bool RegistersCtrl::CanEditCopy()
{
    // Copying changes nothing in the grid, so unlike cut, delete and paste it is also allowed when
    // read-only.
    return hasSelection();
}

bool RegistersCtrl::CanEditCut()
{
    return !m_readOnly && hasSelection();
}

bool RegistersCtrl::CanDelete()
{
    return !m_readOnly && hasSelection();
}

bool RegistersCtrl::CanEditPaste()
{
    // Tests just that the format is present, not what it holds, so the command can be enabled and
    // still paste nothing.
    return !m_readOnly && ztk::win32::clipboard::check_format(registersCopyFormatName);
}

void RegistersCtrl::OnUpdateEditCopy(CCmdUI* command)
{
    enable(command, CanEditCopy());
}

void RegistersCtrl::OnUpdateEditCut(CCmdUI* command)
{
    enable(command, CanEditCut());
}

void RegistersCtrl::OnUpdateEditPaste(CCmdUI* command)
{
    enable(command, CanEditPaste());
}

void RegistersCtrl::OnUpdateDelete(CCmdUI* command)
{
    enable(command, CanDelete());
}

} // namespace KavrelCtrls
