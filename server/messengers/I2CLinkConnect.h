// The connect of the I2C links: the plug-in I2C connection object that the "I2COut" factory on
// the bus of the feature's "PhysicalConnector" makes for the feature's chain properties.
#pragma once

#include "ServerPointers.h"

namespace CKavrel {

// Which link connects: the two raise their failures through their own error classes.
enum class I2CLink { in, out };

// The new connection object; the link's class errors when the connector or the factory is not
// connected, no factory is found, or it makes nothing.
IKV_I2CPtr createI2CConnection(I2CLink link, IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component);

} // namespace CKavrel
