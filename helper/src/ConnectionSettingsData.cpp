// The connection settings dialog's records, the device autodetection and the apply step.
#include "ConnectionChoices.h"
#include "ConnectionSettingsDlg.h"
#include "ObjectModelCalls.h"

#include <KavrelUtil/Components.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

#include <functional>
#include <stdexcept>

namespace CKavrel {
namespace {

// Fills the dialog's records and later carries the user's choice back into the object model.
// buildData makes one entry for a new connection and one for each open project, and may preselect
// a chip by reading a device id through a project connected just for that. On OK, apply takes the
// chosen records, resolves the property targets before it touches a connector, and makes its
// changes through an ApplyJournal. The journal keeps undo steps, which its destructor runs unless
// commit was reached, so an exception on the way takes the journaled changes back. finishApply
// comes after commit and hands out the project as m_result.
constexpr wchar_t kBusId[] = L"BusId";
constexpr wchar_t kDbObjectUid[] = L"DBObjectUID";
constexpr wchar_t kName[] = L"Name";
// Each feature that is probed gets a transaction of its own with this lifespan, 20 seconds, so
// several silent features can add up to a multiple of it.
constexpr long kDetectionLifespanMs = 20000;

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)))) {} // IDC_WAIT
    ~WaitCursor() { SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// Makes a prefixed property name comparable with a plain one; the flags that splitName also
// delivers are dropped.
std::wstring bareName(const std::wstring& name)
{
    kcl::PropertyHelper::AttributeSet flags;
    return textOf(kcl::PropertyHelper::splitName(_bstr_t(name.c_str()), flags));
}

std::vector<IKV_ProjectPtr> openProjects()
{
    const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
    // Raised as an error instead of returning an empty list, so that callers cannot take a missing
    // repository for "no project open".
    if (!repository)
        _com_issue_error(E_POINTER);
    SAFEARRAY* projects = nullptr;
    check(repository->GetProjects(&projects), repository, IID_IKV_ProjectRepository);
    return takeObjects<IKV_ProjectPtr>(projects);
}

// The filter is a flat list of names and values in turn, here a single pair; chipConnectorOf uses
// the same form with two pairs.
std::vector<IKV_ElectronicComponentFeaturePtr> projectFeatures(IKV_Project* project, const wchar_t* featureType)
{
    const HeldArray filter = filterOf({L"FeatureType", featureType});
    SAFEARRAY* found = nullptr;
    check(project->FindFeatures(filter.get(), &found), project, IID_IKV_Project);
    return takeObjects<IKV_ElectronicComponentFeaturePtr>(found);
}

// True when some project holds its links, or may: the probes of the autodetection would open the
// same ports and take them over.
bool anyConnected(const std::vector<IKV_ProjectPtr>& projects)
{
    for (const IKV_ProjectPtr& project : projects) {
        // Starts as true, so a project that is null or whose call fails counts as connected. The
        // result is false when each project clearly answers "not connected", and also for an empty
        // list.
        VARIANT_BOOL connected = VARIANT_TRUE;
        if (!project || FAILED(project->IsConnected(&connected)) || connected != VARIANT_FALSE)
            return true;
    }
    return false;
}

// The bus id of a new connection: a fresh GUID in registry form.
std::wstring newBusId()
{
    GUID id{};
    if (FAILED(CoCreateGuid(&id)))
        _com_issue_error(E_FAIL);
    // The text takes 38 characters: 32 hex digits, 4 hyphens and 2 braces. With the terminator
    // that is 39, which fits.
    wchar_t text[40];
    swprintf(text, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2, id.Data3, id.Data4[0],
             id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

// A project connected while it lives, when it was not connected before.
class ConnectedForProbes {
public:
    // Three outcomes: no project or a failed query leaves it not ready; a project already
    // connected is ready but is left connected at the end; otherwise Connect decides, and the
    // destructor undoes exactly that.
    explicit ConnectedForProbes(IKV_Project* project) : m_project(project)
    {
        VARIANT_BOOL connected = VARIANT_FALSE;
        if (!project || FAILED(project->IsConnected(&connected)))
            return;
        if (connected == VARIANT_TRUE) {
            m_ready = true;
            return;
        }
        m_connectedHere = m_ready = SUCCEEDED(project->Connect());
    }
    ~ConnectedForProbes()
    {
        if (m_connectedHere)
            m_project->Disconnect();
    }
    ConnectedForProbes(const ConnectedForProbes&) = delete;
    ConnectedForProbes& operator=(const ConnectedForProbes&) = delete;

    bool ready() const { return m_ready; }

private:
    // A plain pointer without a reference of its own: the caller must keep the project alive
    // longer than this object.
    IKV_Project* m_project;
    bool m_ready = false;
    bool m_connectedHere = false;
};

// What an apply changed, taken back in reverse order when it fails before the end.
class ApplyJournal {
public:
    explicit ApplyJournal(IKV_Project* project) : m_project(project) {}
    // Also runs while an exception unwinds the stack, where a second one escaping would end the
    // process. Each step has its own try, so that one failing step does not keep the earlier
    // changes from being taken back.
    ~ApplyJournal()
    {
        if (m_done)
            return;
        for (auto step = m_undo.rbegin(); step != m_undo.rend(); ++step) {
            try {
                (*step)();
            } catch (...) {
            }
        }
    }
    ApplyJournal(const ApplyJournal&) = delete;
    ApplyJournal& operator=(const ApplyJournal&) = delete;

    void setProperty(const IKV_PropertiesPtr& object, const std::wstring& name, const std::wstring& value)
    {
        // An absent property and an empty one are told apart: undo removes a property that was not
        // there before, but writes back an old value even when it is empty.
        const bool had = KavrelUtil::HasProperty(object, name.c_str());
        const std::wstring old = had ? propertyOf(object, name.c_str()) : std::wstring();
        KavrelUtil::SetProperty(object, name.c_str(), value.c_str());
        // Recorded after the write has succeeded, so a write that throws leaves no step behind.
        // The step holds its own reference to the object and copies of the strings.
        m_undo.emplace_back([object, name, old, had] {
            if (had)
                KavrelUtil::SetProperty(object, name.c_str(), old.c_str());
            else
                KavrelUtil::RemoveProperty(object, name.c_str());
        });
    }
    // Create the component before writing properties on it: the reverse order of undo then
    // restores those properties first and removes the component afterwards.
    IKV_ElectronicComponentPtr createComponent(const IKV_DatabaseObjectPtr& description)
    {
        IKV_ElectronicComponentPtr created;
        check(m_project->CreateElectronicComponent(description, &created), m_project, IID_IKV_Project);
        IKV_ProjectPtr project = m_project;
        m_undo.emplace_back([project, created] { project->RemoveElectronicComponent(created); });
        return created;
    }
    // To be called right after a successful Disconnect and before other changes, so that undo
    // reconnects the project last, when its properties have their old values again.
    void disconnected()
    {
        IKV_ProjectPtr project = m_project;
        m_undo.emplace_back([project] { project->Connect(); });
    }
    void commit() { m_done = true; }

private:
    IKV_ProjectPtr m_project;
    std::vector<std::function<void()>> m_undo;
    bool m_done = false;
};

// A property change of the write-back, its target found before anything changes.
struct PropertyWrite {
    IKV_PropertiesPtr target;
    std::wstring name;
    std::wstring value;
};

// Collects the changed values together with the objects they belong to, without writing anything,
// so that a missing object is found before connectors are altered. The result is empty for a null
// or unmodified connection.
std::vector<PropertyWrite> propertyWrites(const IKV_ElectronicComponentPtr& working, const CSD_ConnectionData* connection)
{
    std::vector<PropertyWrite> writes;
    if (!connection || !connection->isModified() || connection->properties.empty())
        return writes;
    for (const auto& property : connection->properties) {
        if (property->value == property->initialValue)
            continue;
        // A property belongs either to a feature of the component or to the component itself. When
        // no feature carries the uid, the component is taken as the candidate, and the comparison
        // below decides whether it really is the owner.
        const HeldArray filter = filterOf({kDbObjectUid, property->objectUid.c_str()});
        IKV_ElectronicComponentFeaturePtr feature;
        IKV_PropertiesPtr target;
        if (SUCCEEDED(working->FindFeature(filter.get(), &feature)) && feature)
            target = feature;
        else
            target = working;
        if (propertyOr(target, kDbObjectUid, L"") != property->objectUid) {
            const std::wstring text = L"Failed to retreive property object for " + property->objectUid;
            throw std::runtime_error(std::string(text.begin(), text.end()));
        }
        writes.push_back({target, property->propertyName, property->value});
    }
    return writes;
}

// The new chip connector of a component made from a description.
IKV_ConnectorPtr chipConnectorOf(const IKV_ElectronicComponentPtr& working, const CSD_ConnectionData& connection)
{
    const std::wstring uid = uidOf(connection.chipConnectorDescription);
    // Both pairs have to match: the feature must be a connector and must stem from the described
    // database object. If several match, the first one is used.
    const HeldArray filter = filterOf({L"FeatureType", L"Connector", kDbObjectUid, uid.c_str()});
    SAFEARRAY* found = nullptr;
    check(working->FindFeatures(filter.get(), &found), working, IID_IKV_ElectronicComponent);
    const std::vector<IKV_ConnectorPtr> connectors = takeObjects<IKV_ConnectorPtr>(found);
    if (connectors.empty())
        throw std::runtime_error("The chip's connector was not found in the new component.");
    return connectors.front();
}

// Both connectors on a new bus, the project named (unless `name` is empty), the values written.
void joinAndWrite(ApplyJournal& journal, const IKV_ConnectorPtr& chipConnector, const IKV_ConnectorPtr& pcConnector,
                  IKV_Project* project, const std::wstring& name, const std::vector<PropertyWrite>& writes)
{
    // One fresh id goes to both sides, since an equal, non-empty "BusId" is what makes a pair
    // active. Being new, it cannot match a connector that is still on some other bus.
    const std::wstring busId = newBusId();
    journal.setProperty(IKV_PropertiesPtr(chipConnector), kBusId, busId);
    journal.setProperty(IKV_PropertiesPtr(pcConnector), kBusId, busId);
    if (!name.empty())
        journal.setProperty(IKV_PropertiesPtr(project), kName, name);
    for (const PropertyWrite& write : writes)
        journal.setProperty(write.target, write.name, write.value);
}

// Takes the chip's active pairs off their bus by emptying both ids; empty ids do not count as a
// match. It must run before joinAndWrite, or the pair just joined would count as active and be
// separated again.
void releaseJoined(ApplyJournal& journal, const CSD_ChipData& chip)
{
    for (const auto& connection : chip.connections)
        if (connection->isActive()) {
            journal.setProperty(IKV_PropertiesPtr(connection->pcConnector), kBusId, L"");
            journal.setProperty(IKV_PropertiesPtr(connection->chipConnector), kBusId, L"");
        }
}

} // namespace

void ConnectionSettingsDlg::buildData(IKV_Project* project, IUnknown* filter)
{
    const WaitCursor wait;
    // Read before the new entry is built: that entry makes its own project in the repository,
    // which could otherwise turn up in this list and get a second entry.
    const std::vector<IKV_ProjectPtr> open = openProjects();
    m_projects.clear();
    auto newEntry = std::make_shared<CSD_ProjectData>(false, nullptr, filter);
    m_projects.push_back(newEntry);
    // Without a project to edit, the dialog opens on the new entry with the last used choice.
    if (!project) {
        newEntry->selected = true;
        preselectLast(*newEntry);
    }

    // A connected project's links stay untouched: no probe runs beside them.
    AutodetectData detected;
    // The order matters: autodetect connects the new entry's project, so the open projects must be
    // checked first. A failed detection leaves the records as they are.
    if (!anyConnected(open) && autodetect(newEntry->project, detected)) {
        for (const auto& chip : newEntry->chips) {
            if (!chip->description || !hasProperty(chip->description, L"SupportedDeviceIDs") ||
                !isSupportedDeviceId(propertyOf(chip->description, L"SupportedDeviceIDs"), detected.deviceId))
                continue;
            chip->selected = true;
            std::wstring physical;
            // The names keep their flag prefixes ("[readonly,private,nonpersist]PhysicalConnector").
            for (size_t i = 0; i + 1 < detected.factoryProperties.size(); i += 2)
                if (bareName(detected.factoryProperties[i]) == L"PhysicalConnector") {
                    physical = detected.factoryProperties[i + 1];
                    break;
                }
            // The value names a feature of the PC component, and that feature is the connector the
            // device answered on. The connection is then found by object identity, not by name.
            if (!physical.empty()) {
                IKV_ElectronicComponentFeaturePtr feature;
                check(chip->pcComponent->GetFeature(_bstr_t(physical.c_str()), &feature), chip->pcComponent,
                      IID_IKV_ElectronicComponent);
                const IKV_ConnectorPtr connector(feature);
                for (const auto& connection : chip->connections)
                    if (sameObject(connection->pcConnector, connector)) {
                        connection->selected = true;
                        break;
                    }
            }
            // The first chip that supports the device id wins; later matches are not marked.
            break;
        }
    }

    for (const IKV_ProjectPtr& open_project : open) {
        const bool current = project && sameObject(open_project, project);
        auto entry = std::make_shared<CSD_ProjectData>(current, open_project, filter);
        entry->selected = current;
        m_projects.push_back(entry);
    }
}

bool ConnectionSettingsDlg::autodetect(IKV_Project* project, AutodetectData& data)
{
    // Transactions are made only on a connected project: one that is not connected is
    // connected for the probes (its PC factories only) and disconnected again.
    const ConnectedForProbes connection(project);
    if (!connection.ready())
        return false;
    // Stream features are tried before DDC ones. An exception here is dropped so that the second
    // kind still gets its turn; in the end a failure just means that nothing was detected.
    try {
        if (detectOnFactories(projectFeatures(project, L"StreamOut"), project, data))
            return true;
    } catch (...) {
    }
    try {
        return detectOnFactories(projectFeatures(project, L"DDCOut"), project, data);
    } catch (...) {
        return false;
    }
}

// Probes the features in order and stops at the first that delivers a device id. The project must
// be connected, because transactions cannot be made otherwise.
bool ConnectionSettingsDlg::detectOnFactories(const std::vector<IKV_ElectronicComponentFeaturePtr>& features,
                                              IKV_Project* project, AutodetectData& data)
{
    for (const IKV_ElectronicComponentFeaturePtr& feature : features) {
        const IKV_PropertiesPtr properties(feature);
        const IKV_DeviceIDPtr reader(feature);
        if (!reader)
            continue;
        IKV_TransactionPtr transaction;
        // Creating and joining the transaction lie outside the inner try: a failure here ends the
        // search through this kind of feature, while a failed read below just moves on to the next
        // feature.
        check(IKV_TransactionManagerPtr(project)->CreateTransaction(kDetectionLifespanMs, &transaction), project,
              IID_IKV_TransactionManager);
        check(IKV_ResourcePtr(feature)->JoinTransaction(transaction), feature, IID_IKV_Resource);
        try {
            BSTR id = nullptr;
            check(reader->ReadDeviceId(transaction, 0, &id), reader, IID_IKV_DeviceID);
            // Takes over the returned string without copying it and frees it, also when a later
            // check throws.
            const _bstr_t deviceId(id, false);
            check(transaction->Close(), transaction, IID_IKV_Transaction);
            SAFEARRAY* pairs = nullptr;
            check(properties->GetProperties(&pairs), properties, IID_IKV_Properties);
            // The output is filled after the read, the close and the property query have all
            // succeeded, so a failed probe leaves nothing of its own in it.
            data.deviceId = textOf(deviceId);
            data.factoryProperties.clear();
            for (const auto& [name, value] : takePairs(pairs)) {
                data.factoryProperties.push_back(name);
                data.factoryProperties.push_back(value);
            }
            return true;
        } catch (const _com_error&) {
            transaction->CloseWithError();
        }
    }
    return false;
}

// The open projects are queried again rather than taken from the records, so names given since the
// dialog was filled are taken into account too.
std::wstring ConnectionSettingsDlg::makeNewProjectName() const
{
    size_t existing = 0;
    for (const auto& entry : m_projects)
        if (!entry->isNew)
            ++existing;
    std::vector<std::wstring> names;
    for (const IKV_ProjectPtr& project : openProjects())
        names.push_back(propertyOr(IKV_PropertiesPtr(project), kName, L""));
    return newProjectName(existing, names);
}

// Returns false when the user refuses to interrupt an active connection; nothing has been changed
// by then. Failures are thrown, and the journal has undone its steps before the caller's handler
// runs.
bool ConnectionSettingsDlg::apply(CSD_ProjectData& entry, CSD_ChipData* chip, CSD_ConnectionData* connection)
{
    const WaitCursor wait;
    if (entry.isNew) {
        applyToNewEntry(entry, chip, connection);
        return true;
    }
    ApplyJournal journal(entry.project);
    IKV_ElectronicComponentPtr working = chip ? chip->component : nullptr;
    // The same condition puts " *" on the button in updateState; change both together. An active
    // pair with a changed value also counts, so it is released and joined under a new bus id.
    const bool joinsAnew = !entry.locked && chip && connection &&
                           (chip->isNew || !connection->isActive() || connection->isModified());
    if (!joinsAnew) {
        // Locked, no chip or connection, or nothing to join anew: only the property values.
        if (working && connection)
            for (const PropertyWrite& write : propertyWrites(working, connection))
                journal.setProperty(write.target, write.name, write.value);
        journal.commit();
        finishApply(entry, chip, connection);
        return true;
    }
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(entry.project->IsConnected(&connected), entry.project, IID_IKV_Project);
    if (connected == VARIANT_TRUE) {
        if (!(confirmActiveChange ? confirmActiveChange() : askToChangeActiveConnection()))
            return false;
        check(entry.project->Disconnect(), entry.project, IID_IKV_Project);
        journal.disconnected();
    }
    IKV_ConnectorPtr chipConnector = connection->chipConnector;
    std::vector<IKV_ElectronicComponentPtr> replaced;
    if (chip->isNew) {
        // A new chip replaces the chips of the project: made and checked first, the old ones
        // removed last, when nothing but the writes could have failed.
        working = journal.createComponent(chip->description);
        // The record of a new chip knows its connector by description alone; the real connector
        // exists once the component has been created.
        chipConnector = chipConnectorOf(working, *connection);
    }
    // Must follow the creation of a new chip, because the targets are searched in that component,
    // and must precede the release of the old bus ids.
    const std::vector<PropertyWrite> writes = propertyWrites(working, connection);
    if (chip->isNew) {
        for (const auto& other : entry.chips)
            if (other->component) {
                releaseJoined(journal, *other);
                replaced.push_back(other->component);
            }
    } else {
        releaseJoined(journal, *chip);
    }
    // An existing name is kept; an empty string tells joinAndWrite to leave it alone.
    const bool unnamed = propertyOr(IKV_PropertiesPtr(entry.project), kName, L"").empty();
    joinAndWrite(journal, chipConnector, connection->pcConnector, entry.project, unnamed ? makeNewProjectName() : L"",
                 writes);
    // Removal has no undo step in the journal, so it comes after everything that can be taken
    // back.
    for (const IKV_ElectronicComponentPtr& old : replaced)
        check(entry.project->RemoveElectronicComponent(old), entry.project, IID_IKV_Project);
    journal.commit();
    finishApply(entry, chip, connection);
    return true;
}

// Simpler than the path in apply: there are no earlier chips to release or remove, and the project
// always gets a new name. The two checks come before the journal, so a missing choice changes
// nothing.
void ConnectionSettingsDlg::applyToNewEntry(CSD_ProjectData& entry, CSD_ChipData* chip, CSD_ConnectionData* connection)
{
    if (!chip)
        throw std::runtime_error("No chip selected.");
    if (!connection)
        throw std::runtime_error("No connection selected.");
    ApplyJournal journal(entry.project);
    const IKV_ElectronicComponentPtr working = journal.createComponent(chip->description);
    const IKV_ConnectorPtr chipConnector = chipConnectorOf(working, *connection);
    const std::vector<PropertyWrite> writes = propertyWrites(working, connection);
    joinAndWrite(journal, chipConnector, connection->pcConnector, entry.project, makeNewProjectName(), writes);
    journal.commit();
    finishApply(entry, chip, connection);
}

void ConnectionSettingsDlg::finishApply(const CSD_ProjectData& entry, const CSD_ChipData* chip,
                                        const CSD_ConnectionData* connection)
{
    // The choice is remembered for preselection when it is complete; the project is handed out in
    // either case.
    if (chip && connection)
        saveLast(*chip, *connection);
    m_result = entry.project;
}

} // namespace CKavrel
