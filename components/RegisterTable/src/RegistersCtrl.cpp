/*
 * Fills a read-only register grid from the chip database and ties it to its component's stored
 * settings and to the shell's events. The full constructor reads the column layout and sort key,
 * loads the groups into the collection and only then registers for events; the selection
 * constructor loads nothing and leaves the collection empty for its caller to fill. Destruction
 * goes the other way: events are cut off first, then the layout is written back unless the grid
 * came from a selection. The component sits in a map under one fixed key, and loading, saving and
 * the dump title fetch it through getComponent().
 */
#include "RegistersCtrl.h"

#include "ListingCalls.h"
#include "ModuleState.h"
#include "OpenListing.h"

#include "ControlsIds.h"
#include "FrameCommon/KavrelHelp.h"
#include "model/ChipRegisterAccess.h"
#include "model/Register.h"
#include "model/RegisterEntry.h"
#include "model/RegisterEntryGroup.h"

#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <cmn/Log.h>

#include <exception>
#include <optional>

namespace RegisterTable {

namespace {

const char* const kComponentKey = "unique";
const char* const kLoadFailed = "Error while loading registers. Some or all registers may not be shown.\n";

// Writes the operation's START line now and its END line when it completes.
class Trace {
public:
    explicit Trace(const wchar_t* operation) : m_operation(operation) { cmn::Log((m_operation + L" START").c_str()); }
    // An operation that throws or returns before completed() leaves a START line without its END,
    // which shows in the log where the work stopped.
    ~Trace()
    {
        if (m_completed)
            cmn::Log((m_operation + L" END").c_str());
    }
    void completed() { m_completed = true; }

private:
    std::wstring m_operation;
    bool m_completed = false;
};

bool hasProperty(const IKV_ElectronicComponentPtr& component, const char* name)
{
    return KavrelUtil::HasProperty(IKV_PropertiesPtr(component), name);
}

std::string property(const IKV_ElectronicComponentPtr& component, const char* name)
{
    const _bstr_t value = KavrelUtil::GetProperty(IKV_PropertiesPtr(component), name);
    // An empty _bstr_t can convert to a null char pointer, from which a std::string must not be
    // built, so the length is tested first.
    return value.length() ? std::string(static_cast<const char*>(value)) : std::string();
}

void showLoadError(const std::string& detail)
{
    AfxMessageBox((kLoadFailed + detail).c_str(), MB_OK);
}

} // namespace

BEGIN_MESSAGE_MAP(RegistersCtrl, KavrelCtrls::RegistersCtrl)
    ON_COMMAND(KavrelCtrls::MID_REGISTER_DUMP, OnRegisterDump)
    ON_UPDATE_COMMAND_UI(KavrelCtrls::MID_REGISTER_DUMP, OnUpdateRegisterDump)
END_MESSAGE_MAP()

RegistersCtrl::RegistersCtrl(IKV_ElectronicComponentPtr component)
{
    Trace trace(L"RegistersCtrl::RegistersCtrl(IKV_ElectronicComponentPtr pComponent )");
    setUp(component);
    m_settings = createSettings();
    // Without a settings object nothing is loaded and the control is not registered; m_registered
    // stays false, so the destructor does not try to unregister it.
    if (!m_settings)
        return;
    try {
        if (hasProperty(component, "RegisterSettings"))
            m_settings->LoadFromString(_bstr_t(property(component, "RegisterSettings").c_str()));
    } catch (const _com_error&) {
        // An unreadable layout gives the default columns.
    }
    // Has to follow LoadFromString, because the columns are read out of m_settings.
    initHeaderSettings();
    try {
        if (hasProperty(component, "DefaultSorting"))
            m_sortKey = property(component, "DefaultSorting");
    } catch (const _com_error&) {
    }
    // Reached with an empty key when "DefaultSorting" is missing, empty or could not be read.
    if (m_sortKey.empty())
        m_sortKey = "Address";
    Groups groups;
    loadRegisters(groups);
    m_collection.setGroupKey("Category");
    m_collection.setGroups(groups);
    m_collection.setSortKey(m_sortKey);
    registerForEvents();
    trace.completed();
}

RegistersCtrl::RegistersCtrl(IKV_ElectronicComponentPtr component, bool isForGroupDialog)
{
    Trace trace(L"RegistersCtrl::RegistersCtrl(IKV_ElectronicComponentPtr pComponent, bool isForGroupDialog)");
    setUp(component);
    // The destructor tests this flag to skip saveAll(), so the columns handed to a selection
    // listing never overwrite the layout stored in the component.
    m_fromSelection = isForGroupDialog;
    m_collection.clearAll();
    registerForEvents();
    trace.completed();
}

RegistersCtrl::~RegistersCtrl()
{
    // Unregistering comes before everything else, so that no event is forwarded to a control that
    // is being taken apart. An exception must not leave a destructor, hence the catch.
    if (m_registered) {
        try {
            unregisterEventHandler(this);
        } catch (...) {
        }
    }
    if (!m_fromSelection)
        saveAll();
    m_settings = nullptr;
}

void RegistersCtrl::setUp(IKV_ElectronicComponentPtr component)
{
    m_components[kComponentKey] = component;
    setReadOnly(true);
    setGroupCategories(true);
}

void RegistersCtrl::registerForEvents()
{
    registerEventHandler(this);
    m_registered = true;
    // The handler is called directly with an event made here, so the pending-value mark takes its
    // first value from the application settings without waiting for someone to change them.
    onEvent(new FrameCommon::Event(FrameCommon::Event::AppSettingsChanged));
}

IKV_ElectronicComponentPtr RegistersCtrl::getComponent() const
{
    const auto found = m_components.find(kComponentKey);
    return found == m_components.end() ? IKV_ElectronicComponentPtr() : found->second;
}

void RegistersCtrl::getProject(IKV_Project** project)
{
    *project = nullptr;
    try {
        // Detach gives the reference to the caller, who has to release it.
        if (const ztk::auto_ptr<FrameCommon::IProject> shell = shellProject())
            *project = shell->getCoreProject().Detach();
    } catch (...) {
        // No project: the grid's reads fail as without one.
    }
}

void RegistersCtrl::mergeComponents(const Components& components)
{
    for (const auto& entry : components)
        m_components.insert(entry);
}

void RegistersCtrl::showRegistersInCategory()
{
    openFromSelection(*this);
}

// Produces one of two shapes: a group for each register block that has a "Registers" collection,
// or a single unnamed group when the chip has no blocks. Errors do not reach the caller: they end
// the load with a message box, and groups already added stay in the list, so the grid can come up
// partly filled.
void RegistersCtrl::loadRegisters(Groups& groups)
{
    Trace trace(L"RegistersCtrl::loadRegisters");
    const CWaitCursor wait;
    groups.clear();
    try {
        const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
        const IKV_ElectronicComponentPtr component = getComponent();
        const IKV_RegisterAccessorPtr accessor = registerAccessorOf(component);
        const IKV_DatabaseObjectPtr chip = chipObjectOf(database, component);
        BSTR chipUid = nullptr;
        if (FAILED(chip->get_Uid(&chipUid)))
            _com_issue_errorex(E_FAIL, chip, IID_IKV_DatabaseObject);
        // Takes over the BSTR without copying it, so the string is freed however the function is
        // left.
        const _bstr_t uid(chipUid, false);
        const DatabaseObjects blocks = findObjects(database, {"ObjectType", "RegisterBlock", "Parent", uid});
        // The chip's accessor and both table registrations, made with the first block and
        // shared by every block.
        std::optional<KavrelCtrls::ChipRegisterAccess> chipAccess;
        for (const IKV_DatabaseObjectPtr& block : blocks) {
            if (!block || !hasCollection(block, L"Registers"))
                continue;
            if (!chipAccess)
                chipAccess.emplace(component);
            groups.push_back(KavrelCtrls::RegisterEntryGroup::createRegisterBlock(block, *chipAccess,
                                                                                   m_collection.getLoadBlocksTaskGroup()));
        }
        // Tests the query's result, not the groups made from it. With three blocks of which one
        // lacks "Registers" there are two groups; with three that all lack it there are none, and
        // the chip's own registers are still not read.
        if (blocks.empty()) {
            // One table registration of the accessor and the chip for all the registers.
            const kcl::GIT_Ptr<IKV_RegisterAccessor> sharedAccessor(accessor.GetInterfacePtr());
            const kcl::GIT_Ptr<IKV_ElectronicComponent> sharedComponent(component.GetInterfacePtr());
            KavrelCtrls::RegisterEntry::Rows rows;
            for (const IKV_DatabaseObjectPtr& member : collectionObjects(chip, L"Registers")) {
                bool deprecated = false;
                // The comparison is exact: a register is dropped only when the returned text is
                // "true", and one with any other text is listed.
                if (!member || databaseProperty(member, L"Deprecated", deprecated) == "true")
                    continue;
                ztk::auto_ptr<KavrelCtrls::Register> reg(
                    new KavrelCtrls::Register(member, sharedAccessor, sharedComponent));
                // The empty category equals the name of the single group made below, in a grid
                // that the constructor groups by "Category".
                reg->setDynamicProperty("Category", "");
                rows.emplace_back(new KavrelCtrls::RegisterEntry(reg));
            }
            const ztk::auto_ptr<KavrelCtrls::RegisterEntryGroup> group =
                KavrelCtrls::RegisterEntryGroup::createRegisterGroup("");
            group->set_registers(rows);
            groups.push_back(group);
        }
        trace.completed();
    } catch (const _com_error& error) {
        std::string detail;
        // A description "No access" gives "No access, " followed by the system's text for the
        // error code; without a description only that text is shown.
        if (error.Description().length())
            detail = std::string(static_cast<const char*>(error.Description())) + ", ";
        detail += static_cast<const char*>(_bstr_t(error.ErrorMessage()));
        showLoadError(detail);
    } catch (...) {
        showLoadError("Unknown error");
    }
}

// A failed read leaves the list empty, just like a layout that was never stored, so the grid gets
// either the stored columns or the default ones and not a mixture. Ids used up by a failed read
// are not given back; the default columns go on from the counter's next value.
void RegistersCtrl::initHeaderSettings()
{
    Trace trace(L"RegistersCtrl::initHeaderSettings()");
    const auto nextId = [this] { return nextColumnId(); };
    Headers read;
    if (m_settings) {
        try {
            read = readColumns(m_settings, nextId);
        } catch (...) {
            read.clear();
        }
    }
    m_headers = read.empty() ? defaultColumns(nextId) : read;
    trace.completed();
}

void RegistersCtrl::saveHeaderSettings(const IKV_SettingsPtr& settings)
{
    Trace trace(L"RegistersCtrl::saveHeaderSettings()");
    storeColumns(settings, m_headers);
    trace.completed();
}

// Works on a new settings object filled from the component's current string, not on m_settings,
// which dates from when the grid was opened. Values that others have stored in the meantime are
// thus kept. The columns are written after the load, which could otherwise replace them, and the
// component is changed only in the last step, so an earlier failure leaves its setting as it was.
void RegistersCtrl::saveAll()
{
    Trace trace(L"RegistersCtrl::saveAll()");
    try {
        const IKV_SettingsPtr settings = createSettings();
        if (!settings)
            return;
        const IKV_ElectronicComponentPtr component = getComponent();
        // The component's other settings stay: only the column layout is replaced.
        if (hasProperty(component, "RegisterSettings"))
            settings->LoadFromString(_bstr_t(property(component, "RegisterSettings").c_str()));
        saveHeaderSettings(settings);
        BSTR text = nullptr;
        if (FAILED(settings->SaveToString(&text)))
            return;
        KavrelUtil::SetProperty(IKV_PropertiesPtr(component), "RegisterSettings", _bstr_t(text, false));
        trace.completed();
    } catch (...) {
        // The layout is not stored.
    }
}

void RegistersCtrl::onSelChanged()
{
    Trace trace(L"RegistersCtrl::onSelChanged()");
    try {
        Rows registers;
        Groups groups;
        if (geSelectionSize() == 1) {
            getSelectedEntries(registers, groups);
            // The single selected item may be a group, which is why the number of registers is
            // checked as well as the size of the selection.
            if (registers.size() == 1) {
                if (const auto help = served<FrameCommon::IKavrelHelp>(FrameCommon::IKavrelHelp::ID)) {
                    const auto reg = registers.front()->getRegister();
                    kcl::GIT_Ptr<IUnknown> object;
                    // Stays empty for a row without a register, and showHelp is still called with
                    // it.
                    if (reg) {
                        // The false makes the smart pointer take over the reference that get()
                        // returns instead of adding another, so it is released once at the end of
                        // the block.
                        const IKV_DatabaseObjectPtr dbObject(reg->getDBObject().get(), false);
                        object = kcl::GIT_Ptr<IUnknown>(static_cast<IUnknown*>(dbObject.GetInterfacePtr()));
                    }
                    help->showHelp(object);
                }
            }
        }
    } catch (...) {
        // Help is optional.
    }
    // Outside the try block, so the base class handles the selection even when showing help has
    // failed.
    KavrelCtrls::RegistersCtrl::onSelChanged();
    trace.completed();
}

// Name "U1" and revision "B" give "U1-B Registers", and the name alone gives "U1 Registers". If
// reading the revision fails, the name found before it is kept.
ztk::string RegistersCtrl::dumpTitle() const
{
    std::string title;
    try {
        const IKV_ElectronicComponentPtr component = getComponent();
        if (hasProperty(component, "Name"))
            title += property(component, "Name");
        if (hasProperty(component, "Revision"))
            title += "-" + property(component, "Revision");
    } catch (const _com_error&) {
    }
    return title + " Registers";
}

void RegistersCtrl::OnRegisterDump()
{
    Trace trace(L"RegistersCtrl::OnRegisterDump()");
    KavrelCtrls::RegistersCtrl::OnRegisterDump(dumpTitle());
    trace.completed();
}

void RegistersCtrl::OnUpdateRegisterDump(CCmdUI* command)
{
    // The dump is offered whatever is selected.
    command->Enable(TRUE);
}

void RegistersCtrl::onEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    if (!event || event->getType() != FrameCommon::Event::AppSettingsChanged)
        return;
    try {
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = appSettings();
        if (!settings || !settings->hasValue("MarkPendingRegisters"))
            return;
        const bool mark = settings->getValue("MarkPendingRegisters") == "true";
        // An unchanged mark ends here and spares the grid a repaint.
        if (mark == isShowValuePending())
            return;
        setShowValuePending(mark);
        // The first call comes from the constructor, before the grid has a window to repaint.
        if (isValid())
            getTreeCtrl().getWnd()->Invalidate();
    } catch (...) {
        // Without settings the mark stays as it is.
    }
}

} // namespace RegisterTable
