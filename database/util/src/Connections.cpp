/*
 * Decides whether a connector may join another's bus, and joins or parts connectors by writing
 * their "BusId" property. A bus has no object of its own here: it is the set of a project's
 * connectors with the same non-empty id, as GetConnectedConnectors finds it. Both tests share
 * fitsOnBus and answer false on failure, while the connecting and disconnecting calls let failures
 * through. ConnectConnectors does not check the limits, so a caller who wants them kept asks
 * IsConnectable first.
 */
#include "KavrelUtil/Buses.h"

#include "ComCalls.h"
#include "KavrelUtil/Components.h"
#include "KavrelUtil/Connectors.h"
#include "KavrelUtil/KavrelUtilError.h"
#include "KavrelUtil/ObjectModel.h"
#include "KavrelUtil/Properties.h"

#include <kcl/Conversions.h>

#include <vector>

namespace KavrelUtil {
namespace {

using Connectors = std::vector<IKV_ConnectorPtr>;

const _bstr_t kBus(L"Bus");
const _bstr_t kBusId(L"BusId");

// What the bus test needs to know of the connector that would join a's bus.
struct Candidate {
    _bstr_t bus;
    bool master;
};

Connectors connectedTo(const IKV_ConnectorPtr& k)
{
    Connectors connected;
    GetConnectedConnectors(k, connected);
    return connected;
}

// Whether the candidate may join the bus of the master a within the bus type's limits.
bool fitsOnBus(const IKV_ConnectorPtr& a, const Candidate& b, bool countConnected)
{
    const _bstr_t busA = GetProperty(IKV_PropertiesPtr(detail::require(a)), kBus);
    if (busA != b.bus)
        return false;
    const IKV_DatabasePtr database = GetDatabaseManager();
    if (!database)
        return false;
    IKV_DatabaseObjectPtr bus;
    detail::check(database->GetObjectByUid(busA, &bus), database, IID_IKV_Database);
    // The list includes a itself once a is on a bus; it is empty when a has no bus id or
    // countConnected is false.
    const Connectors connected = countConnected ? connectedTo(a) : Connectors();
    const BusProperties limits(bus);
    if (!IsConnectorMaster(a))
        return false;
    if (b.master && !limits.masterBehavesLikeSlave)
        return false;
    const auto n = static_cast<unsigned int>(connected.size());
    // The 1 stands for the candidate: a bus of 1 master and 1 slave that holds both has n = 2, and
    // 3 > 2 refuses a third.
    if (n + 1 > limits.masterCount + limits.slaveCount)
        return false;
    unsigned int masters = static_cast<unsigned int>(GetMasterConnectorsCount(connected));
    unsigned int slaves = n - masters;
    // A master that behaves like a slave still uses up a master's place.
    if (b.master)
        ++masters;
    else
        ++slaves;
    return masters <= limits.masterCount && slaves <= limits.slaveCount;
}

// The candidate comes as a callable so that reading it happens inside the try; a null b then gives
// false instead of an exception.
template <class Describe>
bool answerOf(const IKV_ConnectorPtr& a, Describe&& describe, bool countConnected) noexcept
{
    try {
        return fitsOnBus(a, describe(), countConnected);
    } catch (...) {
        return false;
    }
}

void setBusId(const IKV_ConnectorPtr& k, const _bstr_t& id)
{
    SetProperty(IKV_PropertiesPtr(detail::require(k)), kBusId, id);
}

void clearBusId(const IKV_ConnectorPtr& k)
{
    setBusId(k, L"");
}

} // namespace

bool IsConnectable(const IKV_ConnectorPtr& a, const IKV_ConnectorPtr& b)
{
    return answerOf(
        a,
        [&] {
            return Candidate{GetProperty(IKV_PropertiesPtr(detail::require(b)), kBus), IsConnectorMaster(b)};
        },
        true);
}

bool IsConnectableToDbObj(const IKV_ConnectorPtr& a, const IKV_DatabaseObjectPtr& description, bool countConnected)
{
    return answerOf(
        a, [&] { return Candidate{GetConnectorBusUID(description), IsConnectorMaster(description)}; },
        countConnected);
}

void ConnectConnectors(IKV_ConnectorPtr a, IKV_ConnectorPtr b)
{
    const _bstr_t idA = GetConnectorBusId(a);
    const _bstr_t idB = GetConnectorBusId(b);
    // An id of a wins over one of b, so b moves to a's bus and the others on b's old bus stay
    // there.
    _bstr_t id = idA.length() ? idA : idB;
    if (!id.length())
        id = _bstr_t(kcl::createGuidString().c_str());
    setBusId(a, id);
    setBusId(b, id);
}

void DisconnectConnectors(IKV_ConnectorPtr a, IKV_ConnectorPtr b)
{
    // Two empty ids pass this test as well; the list below is then empty and nothing changes.
    if (GetConnectorBusId(b) != GetConnectorBusId(a))
        throw KavrelUtilError::invalidParameter();
    const Connectors connected = connectedTo(a);
    // Of four connectors two remain and keep their bus. Of three only one would remain, so the
    // whole bus is dissolved.
    if (connected.size() > 3) {
        clearBusId(a);
        clearBusId(b);
        return;
    }
    for (const IKV_ConnectorPtr& k : connected)
        clearBusId(k);
}

void DisconnectComponent(IKV_ElectronicComponentPtr component)
{
    Connectors connectors;
    GetComponentConnectors(component, connectors);
    for (const IKV_ConnectorPtr& k : connectors) {
        // Looked up anew for each connector, because clearing an earlier one may have changed the
        // bus of a later one.
        const Connectors connected = connectedTo(k);
        // Only k leaves here, so a bus of three keeps its other two; for a pair the partner is
        // cleared too.
        if (connected.size() >= 3) {
            clearBusId(k);
            continue;
        }
        for (const IKV_ConnectorPtr& member : connected)
            clearBusId(member);
    }
}

} // namespace KavrelUtil
