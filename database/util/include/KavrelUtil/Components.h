// The electronic components of a project and their connectors. These lookups never throw: a
// failure gives an empty list or null.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <CKavrel7Pointers.h>

#include <vector>

namespace KavrelUtil {

// The components that the project finds for the (name, value) pairs of `query`, in order; out
// is empty after any failure (null project, odd query, the project's error).
KAVRELUTIL_API void GetElectronicComponents(const IKV_ProjectPtr& project, const std::vector<_bstr_t>& query,
                                            std::vector<IKV_ElectronicComponentPtr>& out);
KAVRELUTIL_API void GetAllElectronicComponents(const IKV_ProjectPtr& project,
                                               std::vector<IKV_ElectronicComponentPtr>& out);

// Whether the component's "UID" is the PC's; false for null.
KAVRELUTIL_API bool IsPcComponent(const IKV_ElectronicComponentPtr& component);
// The project's one PC component; null when there is none or more than one.
KAVRELUTIL_API IKV_ElectronicComponentPtr GetPcComponent(const IKV_ProjectPtr& project);

// The component's features of "FeatureType" "Connector", in order; a feature that is no
// IKV_Connector gives a null entry. Unlike the lookups above, failures raise _com_error.
KAVRELUTIL_API void GetComponentConnectors(const IKV_ElectronicComponentPtr& component,
                                           std::vector<IKV_ConnectorPtr>& out);

} // namespace KavrelUtil
