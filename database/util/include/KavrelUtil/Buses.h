// The limits of a bus type of the chip database, whether a connection keeps within them, and
// making and breaking connections by writing the connectors' "BusId". The writes are not
// atomic: when one fails, those before it stay.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <CKavrel7Pointers.h>

namespace KavrelUtil {

struct KAVRELUTIL_API BusProperties {
    // The count that "many" stands for.
    int many;
    unsigned int masterCount;
    unsigned int slaveCount;
    // A master may be connected to another master (and still counts as a master).
    bool masterBehavesLikeSlave;

    // Read from the bus description; null gives _com_error E_POINTER.
    explicit BusProperties(IKV_DatabaseObjectPtr bus);
    BusProperties(const BusProperties& other) = default;
    BusProperties& operator=(const BusProperties& other) = default;
};

// Whether b may be connected to the master a: same bus type, and the bus's limits hold with b
// added to a's bus. Never throws; a failure gives false.
KAVRELUTIL_API bool IsConnectable(const IKV_ConnectorPtr& a, const IKV_ConnectorPtr& b);
// The same for a connector known by its description; the connectors already on a's bus count
// only when countConnected is true.
KAVRELUTIL_API bool IsConnectableToDbObj(const IKV_ConnectorPtr& a, const IKV_DatabaseObjectPtr& description,
                                         bool countConnected);

// Puts b on a's bus (or a on b's, or both on a new one); b's old bus keeps its other connectors.
KAVRELUTIL_API void ConnectConnectors(IKV_ConnectorPtr a, IKV_ConnectorPtr b);
// Takes a and b off their common bus, dissolving it when fewer than two connectors would
// remain; connectors on different buses throw KavrelUtilError.
KAVRELUTIL_API void DisconnectConnectors(IKV_ConnectorPtr a, IKV_ConnectorPtr b);
// Takes every connector of the component off its bus.
KAVRELUTIL_API void DisconnectComponent(IKV_ElectronicComponentPtr component);

} // namespace KavrelUtil
