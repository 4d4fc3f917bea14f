// Connectors of a project and the bus they are on: connectors with the same non-empty bus id
// share a bus. Failures of the object model, and null arguments (E_POINTER), raise _com_error.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <CKavrel7Pointers.h>

#include <vector>

namespace KavrelUtil {

KAVRELUTIL_API IKV_ElectronicComponentPtr GetConnectorElectronicComponent(const IKV_ConnectorPtr& k);

// The connector's own bus id while its project is connected, else its property "BusId".
KAVRELUTIL_API _bstr_t GetConnectorBusId(const IKV_ConnectorPtr& k);
// The uid of the bus type that a connector description plugs into: its reference "Bus".
KAVRELUTIL_API _bstr_t GetConnectorBusUID(const IKV_DatabaseObjectPtr& description);

// Whether "IsMaster" is "true".
KAVRELUTIL_API bool IsConnectorMaster(const IKV_ConnectorPtr& k);
KAVRELUTIL_API bool IsConnectorMaster(const IKV_DatabaseObjectPtr& description);
KAVRELUTIL_API int GetMasterConnectorsCount(const std::vector<IKV_ConnectorPtr>& list);

// The connectors of k's project on k's bus, k included, in component and feature order;
// empty when k is on no bus.
KAVRELUTIL_API void GetConnectedConnectors(IKV_ConnectorPtr k, std::vector<IKV_ConnectorPtr>& out);

} // namespace KavrelUtil
