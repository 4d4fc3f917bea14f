/*
 * Answers questions about a single connector, in a project or as a database description, and finds
 * the connectors that share its bus. A bus id is read through the connector's project, because the
 * project's state decides where the id comes from. GetConnectedConnectors builds on that: it takes
 * the connector's id, walks all components of the project and compares the id of each connector on
 * them.
 */
#include "KavrelUtil/Connectors.h"

#include "ComCalls.h"
#include "KavrelUtil/Components.h"
#include "KavrelUtil/Properties.h"

#include <algorithm>

namespace KavrelUtil {
namespace {

using detail::check;
using detail::require;

const _bstr_t kBusId(L"BusId");
const _bstr_t kBus(L"Bus");
const _bstr_t kIsMaster(L"IsMaster");
const _bstr_t kTrue(L"true");

// The project of a connector; E_POINTER when it is no project object or has none.
IKV_ProjectPtr projectOf(const IKV_ConnectorPtr& k)
{
    const IKV_ProjectObjectPtr object(require(k));
    IKV_ProjectObject* projectObject = require(object);
    IKV_ProjectPtr project;
    check(projectObject->get_Project(&project), projectObject, IID_IKV_ProjectObject);
    require(project);
    return project;
}

bool isConnected(IKV_Project* project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(project->IsConnected(&connected), project, IID_IKV_Project);
    return connected == VARIANT_TRUE;
}

// Does not check k itself; callers run projectOf(k) first, which raises E_POINTER for a null
// connector.
_bstr_t busIdOf(const IKV_ConnectorPtr& k, IKV_Project* project)
{
    // While the project is disconnected the id is the "BusId" property, and a connector without
    // that property fails; otherwise the connector's own get_BusId answers.
    if (!isConnected(project))
        return GetProperty(IKV_PropertiesPtr(k), kBusId);
    IKV_Connector* connector = k.GetInterfacePtr();
    BSTR id = nullptr;
    check(connector->get_BusId(&id), connector, IID_IKV_Connector);
    return detail::adopt(id);
}

} // namespace

IKV_ElectronicComponentPtr GetConnectorElectronicComponent(const IKV_ConnectorPtr& k)
{
    const IKV_ElectronicComponentFeaturePtr feature(require(k));
    IKV_ElectronicComponentFeature* owned = require(feature);
    IKV_ElectronicComponentPtr component;
    check(owned->get_ElectronicComponent(&component), owned, IID_IKV_ElectronicComponentFeature);
    return component;
}

_bstr_t GetConnectorBusId(const IKV_ConnectorPtr& k)
{
    return busIdOf(k, projectOf(k));
}

_bstr_t GetConnectorBusUID(const IKV_DatabaseObjectPtr& description)
{
    IKV_DatabaseObject* object = require(description);
    BSTR uid = nullptr;
    // A description names its bus type by a reference, whereas a connector of a project holds the
    // uid as its text property "Bus".
    check(object->GetReference(kBus, &uid), object, IID_IKV_DatabaseObject);
    return detail::adopt(uid);
}

bool IsConnectorMaster(const IKV_ConnectorPtr& k)
{
    return GetProperty(IKV_PropertiesPtr(require(k)), kIsMaster, L"") == kTrue;
}

bool IsConnectorMaster(const IKV_DatabaseObjectPtr& description)
{
    IKV_DatabaseObject* object = require(description);
    VARIANT_BOOL present = VARIANT_FALSE;
    check(object->HasProperty(kIsMaster, &present), object, IID_IKV_DatabaseObject);
    // Asked first, since some description objects fail for a property they lack; a missing
    // "IsMaster" means no master.
    if (present != VARIANT_TRUE)
        return false;
    BSTR value = nullptr;
    check(object->GetProperty(kIsMaster, &value), object, IID_IKV_DatabaseObject);
    return detail::adopt(value) == kTrue;
}

int GetMasterConnectorsCount(const std::vector<IKV_ConnectorPtr>& list)
{
    // A null entry in the list raises E_POINTER through IsConnectorMaster.
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [](const IKV_ConnectorPtr& k) { return IsConnectorMaster(k); }));
}

// The result includes k itself when its component is in the project. k is taken by value, so it
// stays valid even if the caller passes an element of `out`, which is cleared at once.
void GetConnectedConnectors(IKV_ConnectorPtr k, std::vector<IKV_ConnectorPtr>& out)
{
    out.clear();
    const IKV_ProjectPtr project = projectOf(k);
    const _bstr_t id = busIdOf(k, project);
    // Without this return an empty id would match every connector that is on no bus.
    if (!id.length())
        return;
    std::vector<IKV_ElectronicComponentPtr> components;
    // A failed search gives no components here, and so no connectors, instead of an exception.
    GetAllElectronicComponents(project, components);
    std::vector<IKV_ConnectorPtr> connectors;
    for (const IKV_ElectronicComponentPtr& component : components) {
        GetComponentConnectors(component, connectors);
        for (const IKV_ConnectorPtr& connector : connectors)
            if (GetConnectorBusId(connector) == id)
                out.push_back(connector);
    }
}

} // namespace KavrelUtil
