/*
 * Builds the tree of choices behind the connection settings: a project entry holds chips, a chip
 * holds connections, and a connection holds the properties to be filled in. The constructors do
 * the work from the top down, starting with buildChips. Chips and connections come in two forms,
 * one over objects already in the project and one over database descriptions, told apart by isNew.
 * Lower levels read locked and current from the project entry while they are being built, so both
 * must be set before the first chip is made.
 */
#include "ConnectionRecords.h"

#include "ConnectionFilters.h"
#include "ObjectModelCalls.h"

#include <KavrelUtil/Buses.h>
#include <KavrelUtil/Components.h>
#include <KavrelUtil/DatabaseQueries.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <kcl/PropertyHelper.h>

namespace CKavrel {
namespace {

constexpr wchar_t kBusId[] = L"BusId";
constexpr wchar_t kDbObjectUid[] = L"DBObjectUID";
constexpr wchar_t kName[] = L"Name";

std::wstring busIdOf(const IKV_ConnectorPtr& connector)
{
    return propertyOf(IKV_PropertiesPtr(connector), kBusId);
}

// Connectors are joined when they carry the same bus id. Two connectors without an id are not
// joined, although their empty texts are equal.
bool joined(const IKV_ConnectorPtr& pc, const IKV_ConnectorPtr& chip)
{
    const std::wstring pcBus = busIdOf(pc);
    return !pcBus.empty() && pcBus == busIdOf(chip);
}

bool hasRegisters(const IKV_DatabaseObjectPtr& object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    VARIANT_BOOL present = VARIANT_FALSE;
    check(object->HasCollection(_bstr_t(L"Registers"), &present), object, IID_IKV_DatabaseObject);
    return present == VARIANT_TRUE;
}

// The features of the chip component that belong to connector K, then K, then the component.
std::vector<IKV_PropertiesPtr> projectPropertyOwners(const IKV_ConnectorPtr& chipConnector)
{
    IKV_ElectronicComponentPtr owner;
    // The connector is itself a feature of its component, and that interface leads to the owner.
    check(IKV_ElectronicComponentFeaturePtr(chipConnector)->get_ElectronicComponent(&owner), chipConnector,
          IID_IKV_ElectronicComponentFeature);
    if (!owner)
        _com_issue_error(E_POINTER);
    // The PhysicalConnector property of a feature is compared with this uid to tell whether it
    // belongs to the connector.
    const std::wstring connectorUid = propertyOf(IKV_PropertiesPtr(chipConnector), kDbObjectUid);
    SAFEARRAY* found = nullptr;
    check(owner->GetFeatures(&found), owner, IID_IKV_ElectronicComponent);
    std::vector<IKV_PropertiesPtr> owners;
    for (const IKV_PropertiesPtr& feature : takeObjects<IKV_PropertiesPtr>(found)) {
        // A feature that names a connector is kept only when it names this one. A feature that
        // names none applies to the whole chip and is kept, unless it is of type "Connector"; the
        // wanted connector is appended after the loop.
        if (KavrelUtil::HasProperty(feature, L"PhysicalConnector")) {
            if (propertyOf(feature, L"PhysicalConnector") == connectorUid)
                owners.push_back(feature);
        } else if (propertyOr(feature, L"FeatureType", L"") != L"Connector") {
            owners.push_back(feature);
        }
    }
    owners.emplace_back(chipConnector);
    owners.emplace_back(owner);
    return owners;
}

// Gives the same order as projectPropertyOwners, from features to connector to chip, so a new
// connection lists its properties like an existing one.
std::vector<IKV_DatabaseObjectPtr> databasePropertyOwners(const IKV_DatabaseObjectPtr& chip,
                                                          const IKV_DatabaseObjectPtr& connector)
{
    SAFEARRAY* found = nullptr;
    check(chip->GetConnectorFeatures(_bstr_t(L"Features"), _bstr_t(uidOf(connector).c_str()), &found), chip,
          IID_IKV_DatabaseObject);
    std::vector<IKV_DatabaseObjectPtr> owners = takeObjects<IKV_DatabaseObjectPtr>(found);
    owners.push_back(connector);
    owners.push_back(chip);
    return owners;
}

// The "connectrequired" properties among the pairs, in the bag's name order.
void addRequired(PropertyList& list, const PropertyPairs& pairs, const std::wstring& ownerName,
                 const std::wstring& ownerUid)
{
    // The pairs go through the bag because it can answer hasAttribute; the names read back from it
    // are the ones stored in the records.
    kcl::PropertyHelper bag;
    for (const auto& [name, value] : pairs)
        bag.setProperty(_bstr_t(name.c_str()), _bstr_t(value.c_str()));
    std::vector<_bstr_t> names;
    bag.getPropertyNames(names);
    for (const _bstr_t& bare : names) {
        if (!bag.hasAttribute(bare, L"connectrequired"))
            continue;
        auto property = std::make_shared<CSD_PropertyData>();
        property->objectUid = ownerUid;
        property->propertyName = textOf(bare);
        // An owner "Core" with the property "Speed" shows as "Core.Speed", which keeps equal
        // property names of different owners apart.
        property->displayName = ownerName + L"." + property->propertyName;
        property->initialValue = textOf(bag.getProperty(bare));
        // Both values start out equal; isModified later compares them, so a fresh record counts as
        // unmodified.
        property->value = property->initialValue;
        list.push_back(property);
    }
}

} // namespace

CSD_ConnectionData::CSD_ConnectionData(const IKV_ConnectorPtr& pc, const IKV_ConnectorPtr& chip, CSD_ProjectData* entry)
    : isNew(false), chipConnector(chip), pcConnector(pc), projectData(entry)
{
    name = propertyOf(IKV_PropertiesPtr(pc), kName) + L" to " + propertyOf(IKV_PropertiesPtr(chip), kName);
    collectProperties(projectPropertyOwners(chip));
}

CSD_ConnectionData::CSD_ConnectionData(const IKV_ConnectorPtr& pc, const IKV_DatabaseObjectPtr& chipDescription,
                                       const IKV_DatabaseObjectPtr& connectorDescription, CSD_ProjectData* entry)
    : isNew(true), chipConnectorDescription(connectorDescription), pcConnector(pc), projectData(entry)
{
    name = propertyOf(IKV_PropertiesPtr(pc), kName) + L" to " + propertyOf(connectorDescription, kName);
    collectProperties(databasePropertyOwners(chipDescription, connectorDescription));
}

void CSD_ConnectionData::collectProperties(const std::vector<IKV_PropertiesPtr>& objects)
{
    for (const IKV_PropertiesPtr& object : objects) {
        SAFEARRAY* pairs = nullptr;
        check(object->GetProperties(&pairs), object, IID_IKV_Properties);
        const PropertyPairs properties = takePairs(pairs);
        const std::wstring ownerName = propertyOr(object, kName, L"<unknown>");
        // The owner's uid is needed only when it offers something.
        PropertyList found;
        // The records get an empty uid here and the real one in the loop below. They are shared
        // pointers, so the change reaches the same records that are then added to the member list.
        addRequired(found, properties, ownerName, L"");
        if (found.empty())
            continue;
        const std::wstring uid = propertyOf(object, kDbObjectUid);
        for (const auto& property : found)
            property->objectUid = uid;
        // The "this->" is required: the local pairs hide the member of the same name.
        this->properties.insert(this->properties.end(), found.begin(), found.end());
    }
}

void CSD_ConnectionData::collectProperties(const std::vector<IKV_DatabaseObjectPtr>& objects)
{
    for (const IKV_DatabaseObjectPtr& object : objects) {
        SAFEARRAY* pairs = nullptr;
        check(object->GetProperties(&pairs), object, IID_IKV_DatabaseObject);
        const PropertyPairs properties = takePairs(pairs);
        // Unlike the project form, this one reads name and uid for each object, even when it has
        // no required property, and has no "<unknown>" fallback for the name.
        addRequired(this->properties, properties, propertyOf(object, kName), uidOf(object));
    }
}

bool CSD_ConnectionData::isModified() const
{
    // Compares values and not edits: a property changed and then set back counts as unmodified.
    for (const auto& property : properties)
        if (property->value != property->initialValue)
            return true;
    return false;
}

bool CSD_ConnectionData::isActive() const
{
    // Asked by the dialog's state updates: a connector that cannot answer is not active.
    try {
        // isNew is tested first because a new connection has only a connector description and its
        // chipConnector is not set. The bus ids are read on each call, so the answer follows
        // changes in the project.
        return !isNew && joined(pcConnector, chipConnector);
    } catch (const _com_error&) {
        return false;
    }
}

CSD_ChipData::CSD_ChipData(const IKV_ElectronicComponentPtr& pc, const std::vector<IKV_ConnectorPtr>& pcConnectors,
                           const IKV_ElectronicComponentPtr& chip, CSD_ProjectData* entry)
    : isNew(false), pcComponent(pc), component(chip), projectData(entry)
{
    // The name must be set before markRegisters, which appends its remark to it.
    name = propertyOf(IKV_PropertiesPtr(chip), kName);
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        _com_issue_error(E_POINTER);
    IKV_DatabaseObjectPtr described;
    // The component in the project refers to its description by uid; the description is fetched
    // because it is what can tell about registers.
    check(database->GetObject(_bstr_t(propertyOf(IKV_PropertiesPtr(chip), kDbObjectUid).c_str()), &described), database,
          IID_IKV_Database);
    markRegisters(described);

    std::vector<IKV_ConnectorPtr> chipConnectors;
    KavrelUtil::GetComponentConnectors(chip, chipConnectors);
    for (const IKV_ConnectorPtr& p : pcConnectors)
        for (const IKV_ConnectorPtr& k : chipConnectors) {
            // A joined pair is kept even in a locked project, so the existing connection stays
            // visible. Other pairs need an unlocked project and connectors that fit. With 2 PC and
            // 3 chip connectors 6 pairs are tested; if the project is locked and one pair is
            // joined, 1 remains.
            const bool isJoined = joined(p, k);
            if (isJoined || (!entry->locked && KavrelUtil::IsConnectable(p, k)))
                connections.push_back(std::make_shared<CSD_ConnectionData>(p, k, entry));
        }
}

CSD_ChipData::CSD_ChipData(const IKV_ElectronicComponentPtr& pc, const std::vector<IKV_ConnectorPtr>& pcConnectors,
                           const IKV_DatabaseObjectPtr& chip, CSD_ProjectData* entry,
                           const std::vector<IKV_DatabaseObjectPtr>& allConnectorDescriptions)
    : isNew(true), pcComponent(pc), description(chip), projectData(entry)
{
    name = propertyOf(chip, kName);
    markRegisters(chip);
    KavrelUtil::DatabaseObjects chipConnectors;
    KavrelUtil::GetComponentPreloadedConnectors(chip, allConnectorDescriptions, chipConnectors);
    // No test for joined or locked here: a description is not joined to anything yet, and
    // buildChips uses this form only for an unlocked project.
    for (const IKV_ConnectorPtr& p : pcConnectors)
        for (const IKV_DatabaseObjectPtr& k : chipConnectors)
            if (KavrelUtil::IsConnectableToDbObj(p, k, !entry->current))
                connections.push_back(std::make_shared<CSD_ConnectionData>(p, chip, k, entry));
}

void CSD_ChipData::markRegisters(const IKV_DatabaseObjectPtr& object)
{
    // Missing registers do not remove the chip from the choice; it is only marked, as in "Core (no
    // registers)".
    noRegisters = !hasRegisters(object);
    if (noRegisters)
        name += L" (no registers)";
}

CSD_ProjectData::CSD_ProjectData(bool isCurrent, IKV_Project* given, IUnknown* filter)
    : project(given), current(isCurrent), isNew(given == nullptr)
{
    // Must run before the project is created: makeName recognizes a new connection by the null
    // project. After CreateProject it would take the name for an attached one.
    makeName();
    if (isNew) {
        const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
        if (!repository)
            _com_issue_error(E_POINTER);
        check(repository->CreateProject(&project), repository, IID_IKV_ProjectRepository);
    }
    buildChips(filter);
}

void CSD_ProjectData::makeName()
{
    if (!project) {
        name = L"New Connection";
        return;
    }
    // A project named "Demo" shows as "Current: Demo" or "Attach: Demo"; one without a name
    // property shows "Connection" in its place.
    name = std::wstring(current ? L"Current: " : L"Attach: ") + propertyOr(IKV_PropertiesPtr(project), kName, L"Connection");
}

void CSD_ProjectData::buildChips(IUnknown* filter)
{
    const IKV_ElectronicComponentPtr pc = KavrelUtil::GetPcComponent(project);
    std::vector<IKV_ElectronicComponentPtr> components;
    KavrelUtil::GetAllElectronicComponents(project, components);
    // The PC component is found by object identity and is not offered as a chip. The loop must end
    // after erase, which invalidates the iterator.
    for (auto c = components.begin(); c != components.end(); ++c)
        if (sameObject(*c, pc)) {
            components.erase(c);
            break;
        }
    // Filtered before the count below, so components the caller's filter rejects do not help to
    // lock the project.
    filterComponents(filter, components);
    std::vector<IKV_ConnectorPtr> pcConnectors;
    KavrelUtil::GetComponentConnectors(pc, pcConnectors);
    size_t busIds = 0;
    for (const IKV_ConnectorPtr& p : pcConnectors)
        if (!busIdOf(p).empty())
            ++busIds;
    // One chip on one bus leaves the project open to other choices; two chips, or two PC
    // connectors with a bus id, lock it to what it has. Must be set before the chips are built,
    // since their constructor reads it.
    locked = components.size() >= 2 || busIds >= 2;

    KavrelUtil::DatabaseObjects descriptions;
    KavrelUtil::GetPreloadedElectronicComponentObjects(descriptions);
    filterDatabaseComponents(filter, descriptions);
    KavrelUtil::DatabaseObjects connectorDescriptions;
    // Fetched once for all chips and handed to each new one, which picks its own connectors from
    // the list.
    KavrelUtil::GetAllConnectors(connectorDescriptions);

    // The database descriptions drive the list and its order, so a project component whose
    // description is absent or filtered out gets no entry. With descriptions A, B and C and B in
    // the project, an unlocked project offers all three, B as the existing component; a locked one
    // offers B alone.
    for (const IKV_DatabaseObjectPtr& described : descriptions) {
        const std::wstring uid = uidOf(described);
        IKV_ElectronicComponentPtr inProject;
        // The first component with the description's uid is taken, so each description gives at
        // most one chip entry.
        for (const IKV_ElectronicComponentPtr& component : components)
            if (propertyOf(IKV_PropertiesPtr(component), kDbObjectUid) == uid) {
                inProject = component;
                break;
            }
        if (inProject)
            chips.push_back(std::make_shared<CSD_ChipData>(pc, pcConnectors, inProject, this));
        else if (!locked)
            chips.push_back(std::make_shared<CSD_ChipData>(pc, pcConnectors, described, this, connectorDescriptions));
    }
}

} // namespace CKavrel
