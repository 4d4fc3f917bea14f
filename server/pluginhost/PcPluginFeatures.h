// The PC component's plug-in features: for each device of each listed plug-in (interface
// number at most 200) one connector, and one factory per protocol of a known type.
#pragma once

#include "ServerPointers.h"

namespace CKavrel {

// A device that fails is logged and skipped; so is a plug-in that cannot count its devices.
void buildPluginFeatures(IKV_Project* project, IKV_ElectronicComponent* component);

} // namespace CKavrel
