// A connection described by previous-generation parameters becomes a connected core project:
// the adapter's own project for that type and port (found by its tags, else made with the
// generic chip), the PC connector of the port joined to the chip's connector, the transport
// settings on the feature that takes them.
#include "engine/EngineImplementation.h"

#include "engine/ComCalls.h"
#include "engine/EngineErrors.h"
#include "engine/PortTable.h"

#include <KavrelUtil/Buses.h>
#include <KavrelUtil/Components.h>
#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

namespace Kavrel {
namespace {

constexpr long kClientVersion = 0x06030000;
// createAdapterProject writes these three properties and findAdapterProject requires all of them
// to match. Their spelling is the link between the two: changed in one place only, each connect
// would make a new project.
constexpr const wchar_t* kTagName = L"CKavrel5Adapter_ProjectName";
constexpr const wchar_t* kTagType = L"CKavrel5Adapter_ProjectType";
constexpr const wchar_t* kTagPort = L"CKavrel5Adapter_ProjectTPort";
constexpr const wchar_t* kAdapterName = L"CKavrel5Adapter";

std::wstring text(const _bstr_t& value)
{
    // A _bstr_t without a string gives the empty text, so null and empty values compare equal
    // wherever texts are compared.
    return value.length() ? static_cast<const wchar_t*>(value) : L"";
}

std::string narrow(const _bstr_t& value)
{
    const char* converted = value.length() ? static_cast<const char*>(value) : "";
    return converted ? converted : "";
}

// A parameter's text; the empty text when the list has none of that name.
_bstr_t parameter(const kcl::PropertyHelper& list, const wchar_t* name)
{
    // A missing parameter is not an error: its empty text goes into the tags and the transport
    // settings like any other value.
    return list.hasProperty(name) ? list.getProperty(name) : _bstr_t(L"");
}

bool tagHolds(const kcl::PropertyHelper& properties, const wchar_t* name, const _bstr_t& value)
{
    // The tag has to exist, so a project without it does not match even when the value looked for
    // is empty. The comparison is exact, including letter case.
    return properties.hasProperty(name) && text(properties.getProperty(name)) == text(value);
}

std::vector<IKV_ProjectPtr> openProjects(const IKV_ProjectRepositoryPtr& repository)
{
    SAFEARRAY* list = nullptr;
    check(require(repository)->GetProjects(&list), repository, IID_IKV_ProjectRepository);
    return objectsOf<IKV_ProjectPtr>(list);
}

kcl::PropertyHelper propertiesOf(const IKV_ProjectPtr& project)
{
    const IKV_PropertiesPtr properties(project.GetInterfacePtr());
    SAFEARRAY* pairs = nullptr;
    check(require(properties)->GetProperties(&pairs), properties, IID_IKV_Properties);
    const SafeArrayHolder held(pairs);
    return kcl::PropertyHelper(pairs);
}

// The adapter's project for the type and port among the core's open projects; null when there
// is none or the core cannot be asked.
IKV_ProjectPtr findAdapterProject(const _bstr_t& type, const _bstr_t& port) noexcept
{
    // An error while reading any project's tags ends the search with null, and connect then goes
    // on to create a project.
    try {
        for (const IKV_ProjectPtr& project : openProjects(KavrelUtil::GetRepository(kClientVersion))) {
            const kcl::PropertyHelper tags = propertiesOf(project);
            if (tagHolds(tags, kTagName, kAdapterName) && tagHolds(tags, kTagType, type) &&
                tagHolds(tags, kTagPort, port))
                return project;
        }
    } catch (...) {
    }
    return nullptr;
}

// The generic chip's database object; null when the chip database has none.
IKV_DatabaseObjectPtr genericChip()
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        return nullptr;
    const SafeArrayHolder filter = filterOf({L"ObjectType", L"ElectronicComponent"});
    SAFEARRAY* objects = nullptr;
    check(database->GetObjects(filter.get(), &objects), database, IID_IKV_Database);
    for (const IKV_DatabaseObjectPtr& object : objectsOf<IKV_DatabaseObjectPtr>(objects)) {
        BSTR uid = nullptr;
        check(object->get_Uid(&uid), object, IID_IKV_DatabaseObject);
        // The uid is looked for in the list first, and GetObject is asked only for one the list
        // has shown. The texts are compared exactly, so letter case counts.
        if (text(_bstr_t(uid, false)) != EngineImplementation::kGenericChipUid)
            continue;
        IKV_DatabaseObjectPtr fetched;
        check(database->GetObject(_bstr_t(EngineImplementation::kGenericChipUid), &fetched), database,
              IID_IKV_Database);
        return fetched;
    }
    return nullptr;
}

// A new project holding the generic chip, tagged for the type and port and kept alive in the
// core. Without the generic chip it stays untagged, so that the core lets it go.
IKV_ProjectPtr createAdapterProject(const _bstr_t& type, const _bstr_t& port)
{
    IKV_ProjectRepositoryPtr repository;
    try {
        repository = KavrelUtil::GetRepository(kClientVersion);
    } catch (const _com_error& error) {
        // E_POINTER from the repository lookup is handled like a null repository and becomes
        // repositoryFailed below; other errors keep their own code and information.
        if (error.Error() != E_POINTER)
            throw;
    }
    if (!repository)
        throw EEngineImplementation(EEngineImplementation::repositoryFailed);
    IKV_ProjectPtr project;
    check(repository->CreateProject(&project), repository, IID_IKV_ProjectRepository);
    if (!project)
        throw EEngineImplementation(EEngineImplementation::projectFailed);
    const IKV_DatabaseObjectPtr chip = genericChip();
    // The project goes back without a chip and without tags. connect then looks for a chip in it
    // and throws noGenericComponent when it finds none, and a later connect does not match this
    // project.
    if (!chip)
        return project;
    IKV_ElectronicComponentPtr component;
    check(project->CreateElectronicComponent(chip, &component), project, IID_IKV_Project);
    if (!component)
        return project;
    // The tags are set only once the chip exists, so a project found by its tags had its chip
    // created before it was tagged.
    setPropertyOf(project, kTagName, kAdapterName);
    setPropertyOf(project, kTagType, type);
    setPropertyOf(project, kTagPort, port);
    setPropertyOf(project, L"[nonpersist]KeepAlive", L"true");
    return project;
}

IKV_ConnectorPtr findPcConnector(const IKV_ElectronicComponentPtr& pc, const std::string& port)
{
    // The filters are tried in the order the port table gives them, each narrowing the connector
    // features by one more name and value, and the first hit wins. A filter that finds nothing
    // leaves feature null, so connector is null too and the next one is tried.
    for (const ConnectorFilter& choice : pcConnectorFilters(port)) {
        const SafeArrayHolder filter = filterOf({L"FeatureType", L"Connector", choice.first.c_str(), choice.second.c_str()});
        IKV_ElectronicComponentFeaturePtr feature;
        check(require(pc)->FindFeature(filter.get(), &feature), pc, IID_IKV_ElectronicComponent);
        if (const IKV_ConnectorPtr connector{feature.GetInterfacePtr()})
            return connector;
    }
    return nullptr;
}

// The component's first connector that may join the PC connector's bus; null when none may.
IKV_ConnectorPtr findChipConnector(const IKV_ElectronicComponentPtr& component, const IKV_ConnectorPtr& pcConnector)
{
    const SafeArrayHolder filter = filterOf({L"FeatureType", L"Connector"});
    SAFEARRAY* found = nullptr;
    check(require(component)->FindFeatures(filter.get(), &found), component, IID_IKV_ElectronicComponent);
    // The order of the features decides between several connectable connectors, as only the first
    // is taken.
    for (const IKV_ConnectorPtr& connector : objectsOf<IKV_ConnectorPtr>(found))
        if (KavrelUtil::IsConnectable(pcConnector, connector))
            return connector;
    return nullptr;
}

// What a feature's "PhysicalConnector" names a connector by: its database object, or (the PC's
// connectors have none) its uid.
_bstr_t connectorIdentity(const IKV_ConnectorPtr& connector)
{
    const IKV_PropertiesPtr properties(connector.GetInterfacePtr());
    if (!KavrelUtil::HasProperty(properties, L"DBObjectUID") && KavrelUtil::HasProperty(properties, L"UID"))
        return KavrelUtil::GetProperty(properties, L"UID");
    return KavrelUtil::GetProperty(properties, L"DBObjectUID");
}

// The component's first feature of the filter that is plugged into the connector; null when
// none is. Without a connector, any feature of the filter is E_POINTER.
IKV_ElectronicComponentFeaturePtr findFeatureOnConnector(const IKV_ElectronicComponentPtr& component,
                                                         const std::vector<_bstr_t>& filterTexts,
                                                         const IKV_ConnectorPtr& connector)
{
    const SafeArrayHolder filter = filterOf(filterTexts);
    SAFEARRAY* found = nullptr;
    check(require(component)->FindFeatures(filter.get(), &found), component, IID_IKV_ElectronicComponent);
    const auto features = objectsOf<IKV_ElectronicComponentFeaturePtr>(found);
    // This test has to precede the use of the connector. A component with no feature of the filter
    // gives null even when the connector is null, whereas one that has such a feature makes
    // require throw.
    if (features.empty())
        return nullptr;
    const std::wstring identity = text(connectorIdentity(IKV_ConnectorPtr(require(connector))));
    for (const IKV_ElectronicComponentFeaturePtr& feature : features)
        if (text(propertyOf(feature, L"PhysicalConnector")) == identity)
            return feature;
    return nullptr;
}

void setEach(const IKV_ElectronicComponentFeaturePtr& feature, const kcl::PropertyHelper& list,
             std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> settings)
{
    // Without a feature the settings are dropped silently and connect carries on to connect the
    // project.
    if (!feature)
        return;
    // Each pair is the feature's property and the parameter that fills it: {"Baud Rate", "baud"}
    // with baud=115200 sets "Baud Rate" to "115200". A parameter that is absent overwrites the
    // property with the empty text.
    for (const auto& [property, name] : settings)
        setPropertyOf(feature, property, parameter(list, name));
}

} // namespace

const std::vector<std::string>& EngineImplementation::usbI2cSpeeds()
{
    // The order is part of the stored settings, because "usb_Speed" is an index into this list:
    // index 3 is 146000. Inserting or reordering entries changes what saved settings mean.
    static const std::vector<std::string> speeds{"330000", "288000", "217000", "146000",
                                                 "88000",  "59000",  "44000",  "36000"};
    return speeds;
}

std::wstring EngineImplementation::adapterProjectName(const std::wstring& name)
{
    // "Serial Port COM3" becomes "CKavrel5Adapter Serial Port COM3".
    return std::wstring(kAdapterName) + L" " + name;
}

// Works in a fixed order: get a project, make it the engine's, join the connectors, write the
// transport settings, connect, name. Nothing is rolled back, so a throw after replaceProject
// leaves the new project in the engine, unconnected if it was not connected before.
void EngineImplementation::connect(SAFEARRAY* parameters)
{
    const kcl::PropertyHelper list(parameters);
    const _bstr_t port = parameter(list, L"port");
    const _bstr_t type = parameter(list, L"type");
    const std::wstring kind = text(type);
    // For Ethernet the port parameter is the TCP port, not a connector, so the lookup uses a fixed
    // name. With port "1500" the connector is looked up as ETHERNET1, while the project's tag and
    // the TcpIn feature's "port" get 1500.
    const std::string lookupPort = kind == L"Ethernet" ? "ETHERNET1" : narrow(port);

    // The address of an Ethernet connection is not among the tags, so a second address with the
    // same port reuses the project and has its address overwritten further down.
    IKV_ProjectPtr chosen = findAdapterProject(type, port);
    if (!chosen)
        chosen = createAdapterProject(type, port);
    if (!chosen)
        throw EEngineImplementation(EEngineImplementation::queryOrCreateFailed);
    const IKV_ElectronicComponentPtr chip = firstChipComponent(chosen, {});
    if (!chip)
        throw EEngineImplementation(EEngineImplementation::noGenericComponent);
    // Only the projects are compared. When the project is the current one already, the engine
    // keeps the chip it has, which may differ from the one just found; that is why chipComponent()
    // is asked again below.
    replaceProject(chosen, chip, Compare::projectOnly);

    const IKV_ElectronicComponentPtr pc = KavrelUtil::GetPcComponent(chosen);
    if (!pc)
        throw EEngineImplementation(EEngineImplementation::noPcComponent);
    const IKV_ConnectorPtr pcConnector = findPcConnector(pc, lookupPort);
    if (!pcConnector)
        throw EEngineImplementation(EEngineImplementation::noPcConnector);
    const IKV_ElectronicComponentPtr engineChip = chipComponent();
    const IKV_ConnectorPtr chipConnector = findChipConnector(engineChip, pcConnector);
    if (chipConnector) {
        // Two connectors are joined by carrying the same BusId. A fresh GUID on each call keeps
        // this bus apart from any id used before, and both ends must receive the same text.
        const _bstr_t bus(kcl::createGuidString().c_str());
        setPropertyOf(chipConnector, L"BusId", bus);
        setPropertyOf(pcConnector, L"BusId", bus);
    }

    // Serial and Ftd settings belong to the stream on the PC's side, the others to an input
    // feature of the chip. The chip side needs chipConnector: when it is null, a chip that has the
    // feature makes the search throw E_POINTER. A type that is none of these gets no settings and
    // is still connected.
    if (kind == L"Serial" || kind == L"Ftd")
        setEach(findFeatureOnConnector(pc, {L"FeatureType", L"Stream"}, pcConnector), list,
                {{L"Data Bits", L"data"}, {L"Baud Rate", L"baud"}, {L"Parity", L"parity"}, {L"Stop Bits", L"stop"}});
    else if (kind == L"Parallel")
        setEach(findFeatureOnConnector(engineChip, {L"ObjectType", L"DDCIn"}, chipConnector), list,
                {{L"Frequency", L"frequency"}});
    else if (kind == L"USB")
        setEach(findFeatureOnConnector(engineChip, {L"ObjectType", L"DDCIn"}, chipConnector), list,
                {{L"Speed", L"speed"}});
    else if (kind == L"Ethernet")
        setEach(findFeatureOnConnector(engineChip, {L"ObjectType", L"TcpIn"}, chipConnector), list,
                {{L"address", L"address"}, {L"port", L"port"}});

    const IKV_ProjectPtr connected = project();
    // Connect comes after the bus and the settings are in place, so that it opens the port with
    // them. The name is written last, so a failed connect leaves it as it was.
    check(require(connected)->Connect(), connected, IID_IKV_Project);
    // Only Serial shows its port: type Serial with port COM3 gives "Serial Port COM3", while USB
    // gives just "USB".
    const std::wstring name = kind == L"Serial" ? kind + L" Port " + text(port) : kind;
    setPropertyOf(connected, L"Name", _bstr_t(adapterProjectName(name).c_str()));
}

IKV_I2COutPtr EngineImplementation::connectI2C(SAFEARRAY* parameters)
{
    connect(parameters);
    requireProject();
    const IKV_ElectronicComponentPtr chip = chipComponent();
    // The filter asks for a connected output, so it can match only after connect has joined and
    // connected the project. When it finds nothing, feature stays null and so does the returned
    // pointer.
    const SafeArrayHolder filter = filterOf({L"FeatureType", L"I2COut", L"Connected", L"true"});
    IKV_ElectronicComponentFeaturePtr feature;
    check(require(chip)->FindFeature(filter.get(), &feature), chip, IID_IKV_ElectronicComponent);
    return IKV_I2COutPtr(feature.GetInterfacePtr());
}

} // namespace Kavrel
