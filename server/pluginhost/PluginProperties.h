// The properties that plug-ins report for their devices and protocols.
#pragma once

#include "properties/PropertyImp.h"

#include <string>

namespace CKavrel {

// Sets a reported property on the object: a plain name gets the flag "connectrequired", a
// name with its own bracketed flags keeps only those.
void setReportedProperty(PropertyImp& object, const std::wstring& name, const std::wstring& value);

// SetProperty through the object's IKV_Properties; failures are raised.
void setObjectProperty(IKV_Properties* object, const wchar_t* name, const std::wstring& value);

} // namespace CKavrel
