// The properties of a feature's chain as one read-only bag: the physical connector it is
// attached to first, then its dependencies from the last one back to the first, and the
// feature itself last, so a connector's value wins over a dependency's, and a dependency's
// over the feature's own.
#pragma once

#include "ServerPointers.h"

namespace CKavrel {

// The feature's "PhysicalConnector" and each "Dependency" name features of its component; a
// "Dependency" that names the connector ends the chain. Raises the failures of the calls (a
// missing "PhysicalConnector", an unknown uid), EFeatureChain when the connector is not a
// connector or the dependencies run in a circle, and kcl::Exception "Could not create an
// IKV_QueryProperty object" when the container cannot be made. `unused` is not read.
IKV_QueryPropertyPtr createFeatureChainProperties(IKV_ElectronicComponentFeature* feature, IUnknown* unused);

} // namespace CKavrel
