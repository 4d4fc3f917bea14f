// Electronic components and connectors of the chip database, in the database's order. Each
// query that needs the database creates it with GetDatabaseManager; none there gives
// _com_error E_POINTER.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <CKavrel7Pointers.h>

#include <vector>

namespace KavrelUtil {

using DatabaseObjects = std::vector<IKV_DatabaseObjectPtr>;

// Every object whose "ObjectType" is "ElectronicComponent"; out changes only on success.
KAVRELUTIL_API void GetPreloadedElectronicComponentObjects(DatabaseObjects& out);

// Every object whose "ObjectType" is "Connector"; out is cleared first.
KAVRELUTIL_API void GetAllConnectors(DatabaseObjects& out);

// The connectors among the members of the component's collection "Features"; empty, without
// the database, when it has no such collection.
KAVRELUTIL_API void GetComponentPreloadedConnectors(const IKV_DatabaseObjectPtr& component, DatabaseObjects& out);
// The same taken from `allConnectors`, in its order, without asking the database.
KAVRELUTIL_API void GetComponentPreloadedConnectors(const IKV_DatabaseObjectPtr& component,
                                                    const DatabaseObjects& allConnectors, DatabaseObjects& out);

} // namespace KavrelUtil
