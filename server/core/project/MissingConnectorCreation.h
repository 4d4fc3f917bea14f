// The one place where the project makes the connector of a missing-connector placeholder: a new
// connector of the class of creation string "Connector", marked missing.
#pragma once

#include "ServerPointers.h"

#include <functional>

namespace CKavrel {

// kcl::Exception "Could not create a connector COM object " with the creation's HRESULT.
IKV_ElectronicComponentFeaturePtr createMissingConnector(IKV_Project* project);

// Tests stand in for the connector class with a creation of their own; an empty function
// restores the factory.
using ConnectorCreation = std::function<IDispatchPtr()>;
void replaceConnectorCreationForTesting(ConnectorCreation creation);

} // namespace CKavrel
