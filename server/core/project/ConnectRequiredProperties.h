// The properties that must be set before a project can connect, for the features that sit on the
// same physical connector as a given object.
#pragma once

#include <oaidl.h>

namespace CKavrel {

// Property references (VT_DISPATCH) to every "connectrequired" property of the features of the
// object's component that have no "PhysicalConnector" or the object's value of it, in feature
// order and then property-name order. An object without "PhysicalConnector" gives an empty array.
SAFEARRAY* connectRequiredProperties(IDispatch* object);

} // namespace CKavrel
