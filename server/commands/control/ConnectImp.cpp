/*
 * Moves the project's wiring onto the PC port named in the command's argument and puts it back on
 * disconnect. execute looks up the PC, the chip and the port, disconnects the project, records the
 * buses in use, wires a new bus, reconnects and then applies the line settings. The record in
 * m_savedConnections, m_newConnection and the settings members is what Disconnect works from, so
 * it must survive until the undo has finished. Connectors are paired by bus type, and a bus counts
 * as shared when both ends hold the same "BusId" property.
 */
#include "ConnectImp.h"

#include "ChainLinks.h"
#include "ControlErrors.h"
#include "ControlFrame.h"

#include <kcl/Conversions.h>

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;
constexpr wchar_t kSerialBus[] = L"{29E761E2-9E92-4c38-8C7D-162B30995CC6}";

// The objects of a new array of VT_DISPATCH or VT_UNKNOWN elements (destroyed here), as the
// interface of Pointer.
template <class Pointer>
std::vector<Pointer> objectsOf(SAFEARRAY* array)
{
    // Takes the array before anything can throw, so it is released on each way out of the
    // function.
    const control::OwnedArray held(array);
    std::vector<Pointer> objects;
    if (!array)
        return objects;
    const kcl::detail::VariantArrayReader elements(array);
    for (long i = 0; i < elements.count(); ++i) {
        const VARIANT& element = elements.at(i);
        // An element of another variant type yields null and is left out, so the result can be
        // shorter than the array.
        IUnknown* object = V_VT(&element) == VT_DISPATCH  ? V_DISPATCH(&element)
                           : V_VT(&element) == VT_UNKNOWN ? V_UNKNOWN(&element)
                                                          : nullptr;
        if (object)
            objects.push_back(chain::innerInterface<Pointer>(object));
    }
    return objects;
}

// A null component raises E_POINTER instead of giving an empty list. The found array passes to
// objectsOf, which destroys it, so it must not be used afterwards.
template <class Pointer = IKV_ElectronicComponentFeaturePtr>
std::vector<Pointer> featuresOf(IKV_ElectronicComponent* component, std::initializer_list<const wchar_t*> filter)
{
    if (!component)
        _com_issue_error(E_POINTER);
    SAFEARRAY* found = nullptr;
    chain::check(component->FindFeatures(chain::filterOf(filter).get(), &found), component,
                 IID_IKV_ElectronicComponent);
    return objectsOf<Pointer>(found);
}

// Raises an error for a null object or one without IKV_Properties, so callers use the result
// without a null test.
IKV_PropertiesPtr propertiesOf(IUnknown* object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    IKV_PropertiesPtr properties;
    chain::check(object->QueryInterface(IID_IKV_Properties, reinterpret_cast<void**>(&properties)), object,
                 IID_IUnknown);
    return properties;
}

std::wstring textProperty(IUnknown* object, const wchar_t* name)
{
    return chain::textOf(chain::propertyText(propertiesOf(object), name));
}

void setBusId(IKV_Connector* connector, const std::wstring& busId)
{
    chain::check(connector->put_BusId(_bstr_t(busId.c_str())), connector, IID_IKV_Connector);
}

// Separate from the id given to put_BusId. saveConnections reads this property, so a change to the
// wiring has to consider both.
void setBusIdProperty(IKV_Connector* connector, const std::wstring& busId)
{
    chain::setPropertyText(propertiesOf(connector), L"BusId", busId.c_str());
}

IKV_ProjectPtr projectOf(IKV_ProjectObject* object)
{
    IKV_ProjectPtr project;
    chain::check(object->get_Project(&project), object, IID_IKV_ProjectObject);
    if (!project)
        _com_issue_error(E_POINTER);
    return project;
}

} // namespace

void ConnectImp::describeParameters()
{
    describe({{.name = L"string", .type = 3}}, {});
}

IKV_ElectronicComponentPtr ConnectImp::findPcComponent(IKV_Project* project)
{
    IKV_ElectronicComponentPtr pc;
    chain::check(project->FindElectronicComponent(chain::filterOf({L"Name", L"PC"}).get(), &pc), project,
                 IID_IKV_Project);
    return pc;
}

// Asks for all components with an empty filter and passes over the one named "PC". A component
// without a "Name" property gets an empty name and so counts as the chip; a second candidate
// raises connectOneChip.
IKV_ElectronicComponentPtr ConnectImp::findChipComponent(IKV_Project* project)
{
    SAFEARRAY* all = nullptr;
    chain::check(project->FindElectronicComponents(chain::filterOf({}).get(), &all), project, IID_IKV_Project);
    IKV_ElectronicComponentPtr chip;
    for (const IKV_ElectronicComponentPtr& component : objectsOf<IKV_ElectronicComponentPtr>(all)) {
        const IKV_PropertiesPtr properties = propertiesOf(component);
        const std::wstring name =
            chain::hasProperty(properties, L"Name") ? chain::textOf(chain::propertyText(properties, L"Name")) : L"";
        if (name == L"PC")
            continue;
        if (chip)
            throw EConnect(errors::connectOneChip);
        chip = component;
    }
    return chip;
}

// The "Port" property is tried first and "Name" only when that finds nothing, so a connector
// matching by port wins over one matching by name. Null means that neither matched.
IKV_ConnectorPtr ConnectImp::findPortConnector(IKV_ElectronicComponent* pc, const std::wstring& port)
{
    IKV_ElectronicComponentFeaturePtr found =
        chain::findFeature(pc, {L"FeatureType", L"Connector", L"Port", port.c_str()});
    if (!found)
        found = chain::findFeature(pc, {L"FeatureType", L"Connector", L"Name", port.c_str()});
    return found ? chain::asConnector(found) : nullptr;
}

// Takes the first connector that fits. On a bus other than serial, a connector without "IsSlave",
// or with a value other than exactly "true", is passed over; null means that none fits.
IKV_ConnectorPtr ConnectImp::findChipConnector(IKV_ElectronicComponent* chip, IKV_Connector* pcConnector)
{
    const std::wstring bus = textProperty(pcConnector, L"Bus");
    for (const IKV_ElectronicComponentFeaturePtr& connector : featuresOf(chip, {L"FeatureType", L"Connector"})) {
        if (textProperty(connector, L"Bus") != bus)
            continue;
        const IKV_PropertiesPtr properties = propertiesOf(connector);
        if (bus == kSerialBus ||
            (chain::hasProperty(properties, L"IsSlave") && textProperty(connector, L"IsSlave") == L"true"))
            return chain::asConnector(connector);
    }
    return nullptr;
}

IKV_ElectronicComponentFeaturePtr ConnectImp::findFeatureOnConnector(IKV_ElectronicComponent* component,
                                                                     std::initializer_list<const wchar_t*> filter,
                                                                     IKV_Connector* connector)
{
    BSTR uid = nullptr;
    const auto connectorFeature = chain::innerInterface<IKV_ElectronicComponentFeaturePtr>(connector);
    if (!connectorFeature)
        _com_issue_error(E_POINTER);
    chain::check(connectorFeature->get_Uid(&uid), connectorFeature, IID_IKV_ElectronicComponentFeature);
    // The false argument makes _bstr_t take over the returned string without copying it, so it is
    // freed here.
    const std::wstring connectorUid = chain::textOf(_bstr_t(uid, false));
    for (const IKV_ElectronicComponentFeaturePtr& feature : featuresOf(component, filter)) {
        if (textProperty(feature, L"PhysicalConnector") == connectorUid)
            return feature;
    }
    return nullptr;
}

// Only marks the feature as connected; execute has already done the wiring by the time it calls
// the project's Connect.
STDMETHODIMP ConnectImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        ztk::single_lock lock(m_memberLock, true);
        setConnected(true);
    });
}

STDMETHODIMP ConnectImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        ztk::single_lock lock(m_memberLock, true);
        // The order matters: undoWiring and writeSettingsBack read the record that clearRecord
        // empties. Without a previous run the maps are empty and the port kind is noPort, so these
        // steps change nothing.
        undoWiring();
        writeSettingsBack();
        clearRecord();
        setConnected(false);
    });
}

void ConnectImp::undoWiring()
{
    // The new bus is cleared before the saved ones are restored, because a connector can be in
    // both maps. If the PC port was on saved bus A, it goes from the new id to empty and then to
    // A; the reverse order would leave it empty.
    for (const auto& [busId, connectors] : m_newConnection) {
        for (const IKV_ConnectorPtr& connector : connectors) {
            setBusId(connector, L"");
            setBusIdProperty(connector, L"");
        }
    }
    for (const auto& [busId, connectors] : m_savedConnections) {
        for (const IKV_ConnectorPtr& connector : connectors) {
            setBusId(connector, busId);
            setBusIdProperty(connector, busId);
        }
    }
}

void ConnectImp::clearRecord()
{
    m_settingsFeature = nullptr;
    m_portKind = noPort;
    m_appliedSettings.clear();
    m_savedConnections.clear();
    m_newConnection.clear();
}

// Pairs each PC connector with the chip connector that findChipConnector would choose for it.
// Pairs lacking a "BusId" property on either side are skipped.
void ConnectImp::saveConnections(IKV_ElectronicComponent* chip, const std::vector<IKV_ConnectorPtr>& pcConnectors)
{
    for (const IKV_ConnectorPtr& pcConnector : pcConnectors) {
        if (!chip)
            _com_issue_error(E_POINTER);
        const IKV_ConnectorPtr chipConnector = findChipConnector(chip, pcConnector);
        if (!chipConnector || !chain::hasProperty(propertiesOf(pcConnector), L"BusId") ||
            !chain::hasProperty(propertiesOf(chipConnector), L"BusId"))
            continue;
        const std::wstring busId = textProperty(pcConnector, L"BusId");
        // An empty id means unwired, so two empty ids do not count as a shared bus. With "A" on
        // both sides the pair is saved under "A"; with "A" and "B" it is not.
        if (!busId.empty() && busId == textProperty(chipConnector, L"BusId"))
            m_savedConnections[busId] = {chipConnector, pcConnector};
    }
}

void ConnectImp::wireNewBus(IKV_Connector* pcPort, IKV_Connector* chipConnector)
{
    // Saved pairs lose their "BusId" property but keep the id set through put_BusId. This comes
    // before the new id is assigned, since the chosen port may belong to a saved pair and would
    // otherwise lose its new id again.
    for (const auto& [busId, connectors] : m_savedConnections) {
        for (const IKV_ConnectorPtr& connector : connectors) {
            setBusId(connector, busId);
            setBusIdProperty(connector, L"");
        }
    }
    const std::wstring busId = kcl::createGuidString();
    setBusIdProperty(pcPort, busId);
    setBusIdProperty(chipConnector, busId);
    setBusId(pcPort, busId);
    setBusId(chipConnector, busId);
    // undoWiring clears the connectors listed here, so both ends of the new bus have to be
    // recorded.
    m_newConnection[busId] = {pcPort, chipConnector};
}

void ConnectImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"Connect");
    const kcl::detail::VariantArrayReader values(arguments);
    const connect::Settings settings = connect::parseParameters(chain::textOf(kcl::detail::toText(values.at(0))));
    const auto port = settings.find(L"port");
    // Without a "port" setting the address is empty. It stays without the "parallel " prefix,
    // because applyPortSettings derives the port kind from it.
    const std::wstring address = connect::portAddress(port == settings.end() ? L"" : port->second);

    const IKV_ProjectPtr project = projectOf(this);
    // The PC, chip and port lookups come before the project is disconnected, so a missing PC, a
    // second chip or an unknown port fails with the wiring untouched.
    const IKV_ElectronicComponentPtr pc = findPcComponent(project);
    if (!pc)
        throw EConnect(errors::connectNoPc);
    const IKV_ElectronicComponentPtr chip = findChipComponent(project);
    const IKV_ConnectorPtr pcPort = findPortConnector(pc, connect::portDeviceName(address));
    if (!pcPort)
        throw EConnect(errors::connectNoPort);
    const std::vector<IKV_ConnectorPtr> pcConnectors = featuresOf<IKV_ConnectorPtr>(pc, {L"FeatureType", L"Connector"});

    // The project's Disconnect runs this feature's Disconnect, which undoes the previous run.
    chain::check(project->Disconnect(), project, IID_IKV_Project);
    {
        // Held only for the reset; the feature's own Connect and Disconnect take this lock
        // themselves.
        ztk::single_lock lock(m_memberLock, true);
        clearRecord();
    }
    // Must follow the project's Disconnect, which restores the original bus ids. Saved any
    // earlier, the bus made by the previous run would be recorded as one to return to.
    saveConnections(chip, pcConnectors);
    const IKV_ConnectorPtr chipConnector = chip ? findChipConnector(chip, pcPort) : nullptr;
    if (!chipConnector)
        throw EConnect(errors::connectFailed);
    wireNewBus(pcPort, chipConnector);
    chain::check(project->Connect(), project, IID_IKV_Project);

    // Runs after clearRecord and the rewiring, since it fills the settings part of the record and
    // looks for the feature on the new bus's chip connector.
    applyPortSettings(settings, chip, chipConnector, address);
    control::endRun(transaction, results);
}

} // namespace CKavrel
